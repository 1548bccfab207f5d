/*
 * Builds the quantize dialog and turns its settings into a track edit. GetValues reads the grid
 * division, triplet, strength, swing, target and window into a Quantize. MakeEdit checks it, then
 * quantizes either the owner's selected notes over the whole song or the notes inside the edit
 * range.
 */
#include "tools/CQuantizeDlg.h"

#include "doc/CToolOwner.h"
#include "doc/CWindowContext.h"
#include "model/CSong.h"
#include "tools/ToolWidgets.h"
#include "ui/DialogWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

CQuantizeDlg::CQuantizeDlg(CToolOwner& owner, CWindowContext& context)
    : CToolDlg(owner, context, tr("ZAV:クオンタイズ")) {
    setObjectName(QStringLiteral("QuantizeDlg"));
    m_grid = new QComboBox(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    // Each grid item stores its denominator as item data, and GetValues reads it back as the
    // division.
    for (const int d : {4, 8, 16, 32, 64})
        m_grid->addItem(QStringLiteral("1/%1").arg(d), d);
    // Index 2 makes 1/16 the default grid.
    m_grid->setCurrentIndex(2);
    m_triplet = new QCheckBox(tr("3連符"), this);
    m_triplet->setObjectName(QStringLiteral("triplet"));
    m_strength = DialogWidgets::MakeSpin(this, "strength", 0, 100, 100);
    m_swing = DialogWidgets::MakeSpin(this, "swing", 0, 100, 0);
    m_window = DialogWidgets::MakeSpin(this, "window", 1, 100, 100);
    m_what = new QComboBox(this);
    m_what->setObjectName(QStringLiteral("what"));
    // Item data holds the QuantizeWhat value, so GetValues casts it back without relying on item
    // order.
    m_what->addItem(tr("開始位置"), static_cast<int>(QuantizeWhat::kStart));
    m_what->addItem(tr("開始位置と長さ"), static_cast<int>(QuantizeWhat::kBoth));
    m_what->addItem(tr("長さのみ"), static_cast<int>(QuantizeWhat::kLength));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(tr("グリッド"), m_grid);
    form->addRow(QString(), m_triplet);
    form->addRow(tr("強さ (%)"), m_strength);
    form->addRow(tr("スウィング (%)"), m_swing);
    form->addRow(tr("対象"), m_what);
    form->addRow(tr("適用範囲 (±%)"), m_window);
    layout->addLayout(form);
    AddButtons(layout);
}

Quantize CQuantizeDlg::GetValues() const {
    Quantize q;
    q.division = m_grid->currentData().toInt();
    q.triplet = m_triplet->isChecked();
    q.strength = m_strength->value();
    q.swing = m_swing->value();
    q.what = static_cast<QuantizeWhat>(m_what->currentData().toInt());
    q.window = m_window->value();
    return q;
}

CZAVDoc::TrackEditMaker CQuantizeDlg::MakeEdit(CEditRange& range, QString& why) {
    const Quantize q = GetValues();
    if (const std::string check = q.Check(); !check.empty()) {
        why = QString::fromStdString(check);
        return {};
    }
    const CSong& song = m_context.doc.GetSong();
    // The makers capture a pointer to the map rather than a copy, so they read the map as it is
    // when they run.
    const CTimeSigMap* map = &song.GetTimeSigMap();
    int track = -1;
    std::vector<std::size_t> notes;
    // When the owner reports a note selection, it takes precedence over the range. An empty
    // selection is an error; the range is not used in its place.
    if (m_owner.GetNoteSelection(track, notes)) {
        if (notes.empty()) {
            why = tr("クオンタイズするノートを選択してください");
            return {};
        }
        // The range is widened to the selected track from measure 0 to the song's last measure,
        // and the maker receives the selected note indices.
        range = CEditRange::FromMeasures(song, track, track, 0, song.GetLastMeasure());
        return [q, map, notes = std::move(notes)](const CTrack& t, CTrackEdit& edit) {
            return MakeQuantizeNotesEdit(t, *map, notes, q, edit);
        };
    }
    // Without a note selection the owner's range is used unchanged.
    return [q, range, map](const CTrack& track, CTrackEdit& edit) {
        return MakeQuantizeEdit(track, *map, range.startTick, range.endTick, q, edit);
    };
}
