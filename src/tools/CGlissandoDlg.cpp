/*
 * Builds the glissando dialog. It holds track, velocity, start and end times with letter, octave
 * and optional sharp, the placement of the last note, a per-letter key signature, a chromatic
 * switch and a clear-existing switch. The constructor fills the track and times from the owner's
 * edit range through OnEditRangeChanged, and UpdateChromatic keeps the sharps and key buttons in
 * step with the chromatic box. GetValues collects the controls into a Glissando and parses both
 * times with the song's time-signature map. MakeEdit checks the result, narrows the edit range to
 * the chosen track and times, and returns a maker that builds the run.
 */
#include "tools/CGlissandoDlg.h"

#include "doc/CToolOwner.h"
#include "doc/CWindowContext.h"
#include "model/CSong.h"
#include "tools/ToolWidgets.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Letter names in C-to-B order. A combo's current index is the letter number written into
// Glissando, and the key-signature groups use the same order.
const char* const kLetters[] = {"C", "D", "E", "F", "G", "A", "B"};

// Fills a combo with the seven letters, so index 0 is C.
QComboBox* MakeLetters(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const char* letter : kLetters)
        combo->addItem(QString::fromLatin1(letter));
    return combo;
}

} // namespace

CGlissandoDlg::CGlissandoDlg(CToolOwner& owner, CWindowContext& context)
    : CToolDlg(owner, context, QStringLiteral("AutoGlissand")) {
    setObjectName(QStringLiteral("GlissandoDlg"));
    m_track = DialogWidgets::MakeSpin(this, "track", 0, 99, 0);
    m_velocity = DialogWidgets::MakeSpin(this, "velocity", 0, 127, 100);
    m_startTime = new QLineEdit(this);
    m_startTime->setObjectName(QStringLiteral("startTime"));
    m_startLetter = MakeLetters(this, "startLetter");
    // Octaves run from -1 to 9 and start at 4.
    m_startOctave = DialogWidgets::MakeSpin(this, "startOctave", -1, 9, 4);
    m_startSharp = new QCheckBox(QStringLiteral("♯"), this);
    m_startSharp->setObjectName(QStringLiteral("startSharp"));
    m_endTime = new QLineEdit(this);
    m_endTime->setObjectName(QStringLiteral("endTime"));
    m_endLetter = MakeLetters(this, "endLetter");
    m_endOctave = DialogWidgets::MakeSpin(this, "endOctave", -1, 9, 4);
    m_endSharp = new QCheckBox(QStringLiteral("♯"), this);
    m_endSharp->setObjectName(QStringLiteral("endSharp"));
    m_placement = new QComboBox(this);
    m_placement->setObjectName(QStringLiteral("placement"));
    // Index 1 of this combo sets releaseAtEnd in GetValues.
    m_placement->addItems({QTr("CGlissandoDlg", "発音時を終了時に合わせる"),
                           QTr("CGlissandoDlg", "消音時を終了時に合わせる")});

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Track"), this), 0, 0);
    grid->addWidget(m_track, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vel."), this), 0, 2);
    grid->addWidget(m_velocity, 0, 3);
    grid->addWidget(new QLabel(QTr("CGlissandoDlg", "開始"), this), 1, 0);
    grid->addWidget(m_startTime, 1, 1);
    grid->addWidget(m_startLetter, 1, 2);
    grid->addWidget(m_startOctave, 1, 3);
    grid->addWidget(m_startSharp, 1, 4);
    grid->addWidget(new QLabel(QTr("CGlissandoDlg", "終了"), this), 2, 0);
    grid->addWidget(m_endTime, 2, 1);
    grid->addWidget(m_endLetter, 2, 2);
    grid->addWidget(m_endOctave, 2, 3);
    grid->addWidget(m_endSharp, 2, 4);
    grid->addWidget(new QLabel(QTr("CGlissandoDlg", "最後のNOTEの配置"), this), 3, 0);
    grid->addWidget(m_placement, 3, 1, 1, 4);

    auto* keyBox = new QGroupBox(QTr("CGlissandoDlg", "調号"), this);
    auto* keyGrid = new QGridLayout(keyBox);
    // There is one exclusive button group per letter. Each button's id is the Glissando accidental
    // constant, so checkedId yields the accidental directly.
    for (int letter = 0; letter < 7; ++letter) {
        m_key[letter] = new QButtonGroup(this);
        const QString name = QString::fromLatin1(kLetters[letter]);
        const std::pair<const char*, int> choices[] = {
            {"♯", Glissando::kSharp}, {"", Glissando::kNatural}, {"♭", Glissando::kFlat}};
        int row = 0;
        for (const auto& [suffix, accidental] : choices) {
            auto* button = new QRadioButton(name + QString::fromUtf8(suffix), keyBox);
            // Object names join the letter with the accidental's numeric id.
            button->setObjectName(QStringLiteral("key%1%2").arg(name).arg(accidental));
            m_key[letter]->addButton(button, accidental);
            keyGrid->addWidget(button, row++, letter);
        }
        // Every letter starts natural, so each group has a checked button and checkedId returns an
        // accidental from the start.
        m_key[letter]->button(Glissando::kNatural)->setChecked(true);
    }
    m_chromatic = new QCheckBox(QTr("CGlissandoDlg", "全ての半音を使用"), this);
    m_chromatic->setObjectName(QStringLiteral("chromatic"));
    m_clear = new QCheckBox(QTr("CGlissandoDlg", "既存のNOTEを削除する"), this);
    m_clear->setObjectName(QStringLiteral("clearExisting"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(keyBox);
    layout->addWidget(m_chromatic);
    layout->addWidget(m_clear);
    AddButtons(layout, QTr("CGlissandoDlg", "追加"));
    connect(m_chromatic, &QCheckBox::toggled, this, &CGlissandoDlg::UpdateChromatic);
    // Applies the initial, unchecked chromatic state: the sharps start hidden and the key buttons
    // enabled.
    UpdateChromatic();
    // Loads the track and times from the current edit range before the dialog is first shown.
    OnEditRangeChanged();
}

void CGlissandoDlg::UpdateChromatic() {
    const bool chromatic = m_chromatic->isChecked();
    // Chromatic mode disables every key-signature button and shows the two sharp boxes; leaving it
    // reverses both.
    for (QButtonGroup* group : m_key)
        for (QAbstractButton* button : group->buttons())
            button->setEnabled(!chromatic);
    m_startSharp->setHidden(!chromatic);
    m_endSharp->setHidden(!chromatic);
}

void CGlissandoDlg::OnEditRangeChanged() {
    const CEditRange range = m_owner.GetEditRange();
    const CTimeSigMap& map = m_context.doc.GetSong().GetTimeSigMap();
    // Only the range's first track is used, and the spin box clamps it to 0..99.
    m_track->setValue(range.firstTrack);
    // Times are written in the map's own format so that GetValues can parse them back with
    // ParseTime.
    m_startTime->setText(QString::fromStdString(map.FormatTime(range.startTick)));
    m_endTime->setText(QString::fromStdString(map.FormatTime(range.endTick)));
}

bool CGlissandoDlg::GetValues(Glissando& v) const {
    const CTimeSigMap& map = m_context.doc.GetSong().GetTimeSigMap();
    v.track = m_track->value();
    v.velocity = m_velocity->value();
    v.startLetter = m_startLetter->currentIndex();
    v.startOctave = m_startOctave->value();
    v.startSharp = m_startSharp->isChecked();
    v.endLetter = m_endLetter->currentIndex();
    v.endOctave = m_endOctave->value();
    v.endSharp = m_endSharp->isChecked();
    v.releaseAtEnd = m_placement->currentIndex() == 1;
    for (int letter = 0; letter < 7; ++letter)
        v.keySignature[letter] = m_key[letter]->checkedId();
    v.chromatic = m_chromatic->isChecked();
    v.clearExisting = m_clear->isChecked();
    // All other fields are filled even when parsing fails. The result is false if either time text
    // does not parse, and the end is not parsed once the start fails.
    return map.ParseTime(m_startTime->text().toStdString(), v.start) &&
           map.ParseTime(m_endTime->text().toStdString(), v.end);
}

CZAVDoc::TrackEditMaker CGlissandoDlg::MakeEdit(CEditRange& range, QString& why) {
    Glissando tool;
    // A parse failure gets its own message, asking for measure/beat/tick, before Check runs.
    if (!GetValues(tool)) {
        why = QTr("CGlissandoDlg", "開始と終了の時間は 小節/拍/Tick で指定してください。");
        return {};
    }
    if (const std::string check = tool.Check(); !check.empty()) {
        why = QString::fromStdString(check);
        return {};
    }
    // The caller's range is replaced by the chosen track alone and the parsed times, whatever the
    // owner's selection was.
    range = {tool.track, tool.track, tool.start, tool.end};
    // Only the tool is captured; the times travel inside it.
    return [tool](const CTrack& track, CTrackEdit& edit) {
        return MakeGlissandoEdit(track, tool, edit);
    };
}
