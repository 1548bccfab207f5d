/*
 * Tests the dialog that edits a song's SMF properties and the document's handling of those
 * properties. The dialog is built from a SongProperties value and shows it in child widgets the
 * tests find by object name. On accept it checks the resolution, the format and the texts, asking
 * through CAsker when input is wrong or a change needs confirming; GetProperties gives the values
 * the dialog holds. The fixture's hook records each question, checks its caption and answers with
 * m_answer, so a test picks Yes or No. The last two tests pass properties to CZAVDoc and check the
 * song, the views' hints, the modified flag and undo.
 */
#include "doc/CDocHost.h"
#include "doc/CDocView.h"
#include "doc/CSmfPropDlg.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "ui/CAsker.h"
#include "doc/DocTestHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <vector>

namespace {

class RecordingView : public CDocView {
public:
    void OnUpdate(CDocView*, int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

class SmfPropDlgTest : public ::testing::Test {
protected:
    SmfPropDlgTest() {
        m_asker.SetMessageHook([this](const CAsker::MessageRequest& r) {
            m_asked.push_back(r);
            EXPECT_EQ(r.caption, QStringLiteral("ZAV:SMFのプロパティ"));
            return m_answer;
        });
    }

    // Looks a child up by object name; a missing one is reported with its name, but null is still
    // returned.
    template <class W> W* Find(CSmfPropDlg& dlg, const char* name) {
        W* w = dlg.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    CAsker m_asker;
    std::vector<CAsker::MessageRequest> m_asked;
    QMessageBox::StandardButton m_answer = QMessageBox::Yes;
};

SongProperties Song480() {
    SongProperties p;
    p.format = 1;
    p.ticksPerQuarter = 480;
    p.title = "Title";
    p.copyright = "(C)";
    p.parameterFlag = true;
    return p;
}

TEST_F(SmfPropDlgTest, OpensWithTheSongsValuesAndTheFlagOnlyForFormatOne) {
    CSmfPropDlg dlg(nullptr, m_asker, Song480());
    EXPECT_TRUE(Find<QRadioButton>(dlg, "format1")->isChecked());
    EXPECT_EQ(Find<QComboBox>(dlg, "resolution")->currentText(), QStringLiteral("480"));
    EXPECT_EQ(Find<QComboBox>(dlg, "resolution")->count(), 11);
    EXPECT_EQ(Find<QLineEdit>(dlg, "title")->text(), QStringLiteral("Title"));
    EXPECT_EQ(Find<QLineEdit>(dlg, "copyright")->text(), QStringLiteral("(C)"));
    QCheckBox* flag = Find<QCheckBox>(dlg, "parameterFlag");
    EXPECT_TRUE(flag->isChecked());
    EXPECT_TRUE(flag->isEnabled());
    // The parameter flag box is enabled only while format 1 is chosen, checked here for formats 0
    // and 1.
    Find<QRadioButton>(dlg, "format0")->click();
    EXPECT_FALSE(flag->isEnabled());
    Find<QRadioButton>(dlg, "format1")->click();
    EXPECT_TRUE(flag->isEnabled());
}

TEST_F(SmfPropDlgTest, ChecksTheResolutionBeforeAnythingIsStored) {
    struct Case {
        const char* text;
        const char* message; // nullptr: accepted without a question
        int stored;
    };
    // "0480" equals the current 480, so it is stored with no question; a leading space or a letter
    // gets one message, and empty or all-zero text gets the other.
    const Case cases[] = {
        {"0480", nullptr, 480},
        {" 96", "分解能に数字以外の文字が入力されています", 0},
        {"9a", "分解能に数字以外の文字が入力されています", 0},
        {"", "分解能の指定に誤りがあります", 0},
        {"0", "分解能の指定に誤りがあります", 0},
        {"0000", "分解能の指定に誤りがあります", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_asked.clear();
        CSmfPropDlg dlg(nullptr, m_asker, Song480());
        Find<QComboBox>(dlg, "resolution")->setEditText(QString::fromUtf8(c.text));
        // When accept refuses, the dialog stays open with the typed text in place; result stays
        // Rejected, since QDialog::result starts there.
        dlg.accept();
        if (c.message) {
            ASSERT_EQ(m_asked.size(), 1u);
            EXPECT_EQ(m_asked[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
            EXPECT_EQ(Find<QComboBox>(dlg, "resolution")->currentText(), QString::fromUtf8(c.text));
        } else {
            EXPECT_TRUE(m_asked.empty());
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.GetProperties().ticksPerQuarter, c.stored);
        }
    }
}

TEST_F(SmfPropDlgTest, AChangedResolutionIsStoredOnlyWhenTheUserSaysYes) {
    CSmfPropDlg dlg(nullptr, m_asker, Song480());
    // Changing 480 to 960 asks a Yes or No question; No rejects and keeps 480, and a second accept
    // on the same dialog asks again, so Yes then stores 960.
    Find<QComboBox>(dlg, "resolution")->setEditText(QStringLiteral("960"));
    m_answer = QMessageBox::No;
    dlg.accept();
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_TRUE(m_asked[0].text.startsWith(QStringLiteral("分解能の変更は各EVENTのTimeStampに")));
    EXPECT_EQ(m_asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dlg.GetProperties().ticksPerQuarter, 480);

    m_answer = QMessageBox::Yes;
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetProperties().ticksPerQuarter, 960);
}

TEST_F(SmfPropDlgTest, FormatTwoIsAskedForAndKeepsTheFlagAsChecked) {
    CSmfPropDlg dlg(nullptr, m_asker, Song480());
    // Format 2 asks first; No rejects, and Yes on the next accept stores format 2.
    Find<QRadioButton>(dlg, "format2")->click();
    m_answer = QMessageBox::No;
    dlg.accept();
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_TRUE(m_asked[0].text.startsWith(QStringLiteral("ZAV は フォーマット２のSMF")));
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    m_answer = QMessageBox::Yes;
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetProperties().format, 2);
    // Stored even while the box is disabled.
    EXPECT_TRUE(dlg.GetProperties().parameterFlag);
}

TEST_F(SmfPropDlgTest, TextsAreStoredAsCp932AndUntouchedTextsKeepTheirBytes) {
    SongProperties p = Song480();
    p.copyright = "\xff\xfe"; // not CP932: shown as "??"
    CSmfPropDlg dlg(nullptr, m_asker, p);
    Find<QLineEdit>(dlg, "title")->setText(QStringLiteral("題名"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetProperties().title, "\x91\xe8\x96\xbc");
    EXPECT_EQ(dlg.GetProperties().copyright, "\xff\xfe");

    CSmfPropDlg refused(nullptr, m_asker, Song480());
    Find<QLineEdit>(refused, "copyright")->setText(QStringLiteral("\U0001F3B5"));
    refused.accept();
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(refused.result(), QDialog::Rejected);
    EXPECT_EQ(refused.GetProperties().copyright, "(C)");
}

TEST_F(SmfPropDlgTest, ChoosingAnEncodingShowsTheSameBytesDecodedInIt) {
    SongProperties p = Song480();
    p.title = "Caf\xC3\xA9 B\xE2\x99\xAD"; // UTF-8, shown as CP932 first
    p.copyright = "Caf\xC3\xA9";
    CSmfPropDlg dlg(nullptr, m_asker, p);
    QComboBox* encoding = Find<QComboBox>(dlg, "textEncoding");
    QLineEdit* title = Find<QLineEdit>(dlg, "title");
    QLineEdit* copyright = Find<QLineEdit>(dlg, "copyright");
    // CP932 is chosen at first, so the UTF-8 title bytes are shown decoded as CP932.
    EXPECT_EQ(encoding->currentText(), QStringLiteral("Shift_JIS (CP932)"));
    EXPECT_EQ(title->text(), QStringLiteral("Cafﾃｩ B笙ｭ"));
    // Typed text stays as typed across encoding changes; only untouched fields are decoded again
    // from their bytes.
    copyright->setText(QStringLiteral("©")); // typed: kept as typed
    encoding->setCurrentIndex(1);
    EXPECT_EQ(title->text(), QStringLiteral("Café B♭"));
    EXPECT_EQ(copyright->text(), QStringLiteral("©"));
    // Back and forth: the untouched title still has its bytes.
    encoding->setCurrentIndex(2);
    EXPECT_EQ(title->text(), QStringLiteral("CafÃ© Bâ™\u00AD"));
    encoding->setCurrentIndex(1);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetProperties().encoding, TextEncoding::kUtf8);
    EXPECT_EQ(dlg.GetProperties().title, p.title);
    EXPECT_EQ(dlg.GetProperties().copyright, "\xC2\xA9");
}

TEST_F(SmfPropDlgTest, TypedTextIsRefusedWhenTheChosenEncodingCannotHoldIt) {
    struct Case {
        int encoding; // index in the list
        const char* typed;
        const char* stored; // nullptr: refused
    };
    // Index 0 takes the katakana and refuses Café, index 1 takes both, and index 2 takes Café and
    // refuses the katakana; a refusal names the title.
    const Case cases[] = {
        {0, "ピアノ", "\x83\x73\x83\x41\x83\x6D"},
        {0, "Café", nullptr},
        {1, "Café ♪", "Caf\xC3\xA9 \xE2\x99\xAA"},
        {2, "Café", "Caf\xE9"},
        {2, "ピアノ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        m_asked.clear();
        CSmfPropDlg dlg(nullptr, m_asker, Song480());
        Find<QComboBox>(dlg, "textEncoding")->setCurrentIndex(c.encoding);
        Find<QLineEdit>(dlg, "title")->setText(QString::fromUtf8(c.typed));
        dlg.accept();
        if (c.stored) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.GetProperties().title, c.stored);
        } else {
            ASSERT_EQ(m_asked.size(), 1u);
            EXPECT_EQ(m_asked[0].text,
                      QStringLiteral("題名にSMFのテキストに使えない文字があります。"));
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
        }
    }
    // UTF-8 counts bytes, not characters.
    m_asked.clear();
    CSmfPropDlg dlg(nullptr, m_asker, Song480());
    Find<QComboBox>(dlg, "textEncoding")->setCurrentIndex(1);
    // 43 copies of U+3042 are 43 characters but 129 UTF-8 bytes at three bytes each, over the
    // 127-byte limit; 42 copies would make 126.
    Find<QLineEdit>(dlg, "title")->setText(QString(43, QChar(0x3042)));
    dlg.accept();
    ASSERT_EQ(m_asked.size(), 1u);
    EXPECT_EQ(m_asked[0].text, QStringLiteral("題名はUTF-8で127バイト以内で入力してください。"));
}

TEST_F(SmfPropDlgTest, AnotherEncodingIsOneUndoStepThatRepaintsEverything) {
    // A document of its own, with a host that only keeps status messages.
    StatusHost host;
    CZAVDoc doc(host, m_asker);
    doc.OnNewDocument();
    RecordingView view;
    doc.AddView(&view);
    SongProperties p = doc.GetSongProperties();
    EXPECT_EQ(p.encoding, TextEncoding::kCp932);
    p.encoding = TextEncoding::kLatin1;
    ASSERT_TRUE(doc.SetSongProperties(p));
    // EndEditGroup closes the encoding change as one undo step; the single hint 0 is what the view
    // gets for it.
    doc.EndEditGroup();
    EXPECT_EQ(doc.GetSong().GetTextEncoding(), TextEncoding::kLatin1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.hints, std::vector<int>{0});
    QString why;
    // Undo brings CP932 back and clears the modified flag, and redo sets Latin-1 again.
    ASSERT_TRUE(doc.Undo(why)) << why.toStdString();
    EXPECT_EQ(doc.GetSong().GetTextEncoding(), TextEncoding::kCp932);
    EXPECT_FALSE(doc.IsModified());
    ASSERT_TRUE(doc.Redo(why));
    EXPECT_EQ(doc.GetSong().GetTextEncoding(), TextEncoding::kLatin1);

    // A new song takes the encoding the settings force, or CP932.
    doc.SetTextEncodingSetting(TextEncoding::kUtf8);
    doc.OnNewDocument();
    EXPECT_EQ(doc.GetSong().GetTextEncoding(), TextEncoding::kUtf8);
    doc.SetTextEncodingSetting(std::nullopt);
    doc.OnNewDocument();
    EXPECT_EQ(doc.GetSong().GetTextEncoding(), TextEncoding::kCp932);
    // The view is destroyed before the document, so it is taken off the document's list first.
    doc.RemoveView(&view);
}

TEST_F(SmfPropDlgTest, TheDocumentStoresThePropertiesAndRepaintsEverything) {
    StatusHost host;
    CZAVDoc doc(host, m_asker);
    doc.OnNewDocument();
    RecordingView view;
    doc.AddView(&view);

    SongProperties p = Song480();
    p.format = 0;
    p.ticksPerQuarter = 96;
    ASSERT_TRUE(doc.SetSongProperties(p));
    const CSong& song = doc.GetSong();
    EXPECT_EQ(song.GetFormat(), 0);
    EXPECT_EQ(song.GetTicksPerQuarter(), 96);
    EXPECT_EQ(song.GetTrack(0)->GetName(), "Title");
    EXPECT_EQ(song.GetPool().GetString(song.GetCopyrightIndex()), "(C)");
    EXPECT_TRUE(song.GetParameterFlag());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.hints, std::vector<int>{0});

    // An emptied title leaves track 0 without a name.
    p.title.clear();
    p.copyright.clear();
    ASSERT_TRUE(doc.SetSongProperties(p));
    EXPECT_EQ(song.GetTrack(0)->GetNameIndex(), 0u);
    EXPECT_EQ(song.GetCopyrightIndex(), 0u);
    EXPECT_EQ(doc.GetSongProperties().ticksPerQuarter, 96);
    doc.RemoveView(&view);
}

} // namespace
