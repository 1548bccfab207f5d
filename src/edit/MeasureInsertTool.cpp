/*
 * Checks a request to insert measures and then applies it to the song. The value limits are tested
 * first. Next, a test makes sure that neither the inserted stretch nor any event it pushes later
 * would pass the last 32-bit tick. Only after both pass is the song's own insert called. The
 * reason string is the only result: every refusal leaves it non-empty, and the return value is
 * whether it is empty.
 */
#include "edit/MeasureInsertTool.h"

#include "model/CSong.h"
#include "util/Tr.h"

#include <algorithm>
#include <limits>

std::string MeasureInsert::Check() const {
    // The zero cases come before the range checks, so a count or numerator of 0 gets its own
    // message rather than the range message.
    if (count == 0)
        return Tr("MeasureInsertTool", "小節数が 0 なので、何も挿入しません。");
    if (numerator == 0)
        return Tr("MeasureInsertTool", "拍子の分子が 0 なので、小節を挿入しません。");
    if (position < 0 || position > 9999)
        return Tr("MeasureInsertTool", "挿入位置は 0 から 9999 までで指定してください。");
    if (count < 0 || count > 9999)
        return Tr("MeasureInsertTool", "小節数は 1 から 9999 までで指定してください。");
    if (numerator < 0 || numerator > 127)
        return Tr("MeasureInsertTool", "拍子の分子は 1 から 127 までで指定してください。");
    if (denominatorIndex < 0 || denominatorIndex > 7)
        return Tr("MeasureInsertTool", "拍子の分母は 1 から 128 までの 2 のべき乗です。");
    return {};
}

bool InsertMeasures(CSong& song, const MeasureInsert& insert, std::string* why) {
    std::string reason = insert.Check();
    if (reason.empty()) {
        // The model checks the last tick before changing anything.
        uint32_t lastEnd = 0;
        for (std::size_t i = 0; i < song.GetTrackCount(); ++i)
            lastEnd = std::max(lastEnd, song.GetTrack(i)->GetEndTime());
        // The measure length is numerator × ticksPerQuarter × 4 / 2^denominatorIndex, multiplied
        // by count. For example, 3/8 (index 3) at 480 ticks per quarter with count 2 gives 3 × 480
        // × 2 × 4 >> 3 = 1440 ticks.
        const uint64_t length = static_cast<uint64_t>(insert.numerator) *
                                    song.GetTicksPerQuarter() *
                                    static_cast<uint64_t>(insert.count) * 4 >>
                                insert.denominatorIndex;
        constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
        const uint64_t s = song.GetTimeSigMap().MeasureToTick(insert.position);
        // Events at or after the insert point move by the length, so lastEnd matters only when it
        // lies there. The insert point plus the length must fit in any case.
        if ((lastEnd >= s && lastEnd + length > kMax) || s + length > kMax)
            reason = Tr("MeasureInsertTool", "挿入すると曲の最後の Tick (4294967295) を越えます。");
        else if (!song.InsertMeasures(insert.position, insert.count,
                                      static_cast<uint8_t>(insert.numerator),
                                      static_cast<uint8_t>(insert.denominatorIndex)))
            reason = Tr("MeasureInsertTool", "トラックのデータを読み書きできませんでした。");
    }
    if (why)
        *why = reason;
    return reason.empty();
}
