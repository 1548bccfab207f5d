#pragma once

#include <QDialog>

#include <cstdint>

class QComboBox;
class QSpinBox;

// What dialog "ZAV:小節挿入" asks for: `count` empty measures of
// numerator / 2^denominatorIndex inserted in front of measure `position`.
struct MeasureInsertValues {
    int32_t position = 0;
    int32_t count = 1;
    int numerator = 4;
    int denominatorIndex = 2; // the beat is 1 / 2^index ("  1" .. "128")
};

// The modal measure insert dialog; it only gathers the values (the spin
// limits are the limits), the document checks and inserts them.
class CMeasureInsDlg : public QDialog {
    Q_OBJECT
public:
    CMeasureInsDlg(QWidget* parent, int32_t currentMeasure);

    MeasureInsertValues GetValues() const;
    void SetValues(const MeasureInsertValues& values);

private:
    QSpinBox* m_position;
    QSpinBox* m_count;
    QSpinBox* m_numerator;
    QComboBox* m_denominator;
};
