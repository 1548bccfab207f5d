#pragma once

#include "edit/QuantizeTool.h"
#include "tools/CToolDlg.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// "クオンタイズ": the notes of the edit range towards a grid (grid 1/4 to
// 1/64, triplets, strength, swing, what moves, window).
class CQuantizeDlg : public CToolDlg {
    Q_OBJECT
public:
    CQuantizeDlg(CToolOwner& owner, CWindowContext& context);
    Quantize GetValues() const;

protected:
    CZAVDoc::TrackEditMaker MakeEdit(CEditRange& range, QString& why) override;

private:
    QComboBox* m_grid = nullptr;
    QCheckBox* m_triplet = nullptr;
    QSpinBox* m_strength = nullptr;
    QSpinBox* m_swing = nullptr;
    QComboBox* m_what = nullptr;
    QSpinBox* m_window = nullptr;
};
