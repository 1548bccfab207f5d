/*
 * Runs the key customisation sheet. Its two pages edit m_work, a copy of the environment record
 * taken when the dialog is built, through GetWorkingCopy. A page calls SetModified after each
 * edit, which turns on Apply. Apply, and OK through accept, copy the working record into the
 * environment and save it. Cancel closes the dialog, and the copy is discarded with it.
 */
#include "settings/CEnvDlg.h"

#include "settings/CEnvKeyFn.h"
#include "settings/CEnvKeyMTrk.h"
#include "ui/CAsker.h"
#include "ui/CEnvironment.h"
#include "ui/QTr.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CEnvDlg::CEnvDlg(QWidget* parent, CEnvironment& env, CAsker& asker)
    : QDialog(parent), m_env(env), m_asker(asker), m_work(env.GetRecord()) {
    setObjectName(QStringLiteral("EnvDlg"));
    setWindowTitle(QTr("CEnvDlg", "操作キー カスタマイズ"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("envTabs"));
    m_keyPage = new CEnvKeyMTrk(*this);
    m_fnPage = new CEnvKeyFn(*this);
    m_tabs->addTab(m_keyPage, QTr("CEnvDlg", "MTrkウィンドウ"));
    m_tabs->addTab(m_fnPage, QStringLiteral("Fn KEY"));

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    m_applyButton = buttons->button(QDialogButtonBox::Apply);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    m_applyButton->setText(QTr("CEnvDlg", "適用(&A)"));
    // Apply stays disabled until a page calls SetModified.
    m_applyButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEnvDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEnvDlg::reject);
    connect(m_applyButton, &QPushButton::clicked, this, [this] { Apply(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
}

CEnvDlg::~CEnvDlg() = default;

void CEnvDlg::SetDefaultKeys() {
    m_work.SetDefaultKeys();
}

void CEnvDlg::SetDefaultFunctionKeys() {
    m_work.SetDefaultFunctionKeys();
}

void CEnvDlg::SetModified() {
    m_applyButton->setEnabled(true);
}

bool CEnvDlg::IsModified() const {
    return m_keyPage->IsModified() || m_fnPage->IsModified();
}

bool CEnvDlg::Apply() {
    // The record is replaced before the save is attempted. If writing fails, the new keys still
    // apply for the rest of this run.
    m_env.GetRecord() = m_work;
    std::string error;
    const bool saved = m_env.Save(&error);
    // The modified marks are cleared and Apply is disabled whether or not the save worked.
    m_keyPage->SetModified(false);
    m_fnPage->SetModified(false);
    m_applyButton->setEnabled(false);
    if (!saved) {
        const QString text =
            QTr("CEnvDlg", "キーの設定を保存できません。\n%1\n変更はこの実行の間だけ有効です。")
                .arg(QString::fromStdString(error));
        m_asker.MessageBox(this, text, QTr("CEnvDlg", "ZAV:キー カスタマイズ"), QMessageBox::Ok,
                           QMessageBox::Warning);
    }
    return saved;
}

void CEnvDlg::accept() {
    // The dialog closes even when the save fails. By then Apply has already shown the warning.
    Apply();
    QDialog::accept();
}
