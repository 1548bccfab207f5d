/*
 * Gives each command id its status-bar text and tooltip, and gives the idle text of the message
 * pane. Prompts holds one marked, untranslated "status\ntooltip" string per id. GetCommandPrompt
 * translates that whole string and then splits it at its first newline. The recent-file ids 1 to 4
 * skip the table and share one status text with no tooltip. An id found in neither place gets two
 * empty texts.
 */
#include "ui/CommandPrompts.h"

#include "ui/CommandIds.h"
#include "ui/QTr.h"
#include "util/Tr.h"

#include <unordered_map>

namespace {

// "status\ntooltip", as the string table holds them; marked for translation,
// translated where they are shown.
const std::unordered_map<int, const char*>& Prompts() {
    // Built once, on the first call, as a function-local static; every later call only looks up.
    // An id listed twice would keep just one entry.
    static const std::unordered_map<int, const char*> table = {
        // The framework's commands.
        {ID_FILE_NEW, TR_NOOP("CommandPrompts", "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ")},
        {ID_FILE_OPEN, TR_NOOP("CommandPrompts", "既存のﾌｧｲﾙを開く\n開く")},
        {ID_FILE_SAVE, TR_NOOP("CommandPrompts", "作業中のﾌｧｲﾙを上書きして保存\n保存")},
        {ID_FILE_SAVE_AS,
         TR_NOOP("CommandPrompts", "作業中のﾌｧｲﾙを新しい名前で保存\n名前を付けて保存")},
        {ID_FILE_PRINT, TR_NOOP("CommandPrompts", "作業中のﾌｧｲﾙを印刷\n印刷")},
        {ID_APP_ABOUT,
         TR_NOOP("CommandPrompts", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報")},
        {ID_APP_EXIT, TR_NOOP("CommandPrompts", "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了")},
        {ID_EDIT_COPY, TR_NOOP("CommandPrompts", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ")},
        {ID_EDIT_CUT, TR_NOOP("CommandPrompts", "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り")},
        {ID_EDIT_PASTE, TR_NOOP("CommandPrompts", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け")},
        {ID_EDIT_UNDO, TR_NOOP("CommandPrompts", "直前に行った動作を元に戻す\n元に戻す")},
        {ID_EDIT_REDO, TR_NOOP("CommandPrompts", "元に戻した動作をやり直す\nやり直し")},
        {ID_VIEW_TOOLBAR, TR_NOOP("CommandPrompts", "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示/非表示")},
        {ID_VIEW_STATUS_BAR,
         TR_NOOP("CommandPrompts", "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示")},
        // The program's own commands.
        {ID_VIEW_MIDI_BAR,
         TR_NOOP("CommandPrompts", "MIDI接続ﾂｰﾙ ﾊﾞｰの表示/非表示\nMIDI接続ﾊﾞｰの表示/非表示")},
        {ID_TRACK_PIANO_ROLL,
         TR_NOOP("CommandPrompts", "トラックの音符をピアノロールで表示・編集します\nピアノロール")},
        {ID_SET_FONT, TR_NOOP("CommandPrompts", "表示フォントを変更します\nフォント変更")},
        {ID_SET_MIDI_IF,
         TR_NOOP("CommandPrompts", "使用するMIDIデバイスを変更します\nMIDIデバイス変更")},
        {ID_TRACK_ADD, TR_NOOP("CommandPrompts", "トラックを１つ追加します\nトラック追加")},
        {ID_TRACK_PROPERTY, TR_NOOP("CommandPrompts", "トラックの情報")},
        {ID_TRACK_DELETE, TR_NOOP("CommandPrompts", "トラックを１つ削除します\nトラック削除")},
        {ID_TRACK_EDIT, TR_NOOP("CommandPrompts", "トラックを編集します\nトラック編集")},
        {ID_MIDI_STOP, TR_NOOP("CommandPrompts", "MIDI演奏を中断します\nMIDI中断")},
        {ID_MIDI_PLAY, TR_NOOP("CommandPrompts", "MIDIに接続し演奏します\nMIDI演奏")},
        {ID_MIDI_RECORD, TR_NOOP("CommandPrompts", "MIDIに接続し録音します\nMIDI録音")},
        {ID_MIDI_REALTIME_RECORD,
         TR_NOOP("CommandPrompts",
                 "マーカーの位置から演奏しながら MIDI 入力を録音します\nリアルタイム録音")},
        {ID_MIDI_METRONOME,
         TR_NOOP("CommandPrompts", "録音中にメトロノームを鳴らします\nメトロノーム")},
        {ID_MIDI_RECORD_SETTINGS,
         TR_NOOP("CommandPrompts", "録音先、カウント、メトロノームの音を設定します\n録音設定")},
        {ID_TOOL_QUANTIZE,
         TR_NOOP("CommandPrompts", "範囲のノートをグリッドに合わせます\nクオンタイズ")},
        {ID_MIDI_RESET, TR_NOOP("CommandPrompts", "MIDIを初期化します\nMIDI初期化")},
        {ID_RECT_EDIT,
         TR_NOOP("CommandPrompts", "矩形編集画面の表示/非表示\n矩形編集画面の表示/非表示")},
        {ID_LOG_OUTPUT, TR_NOOP("CommandPrompts", "SMFの読込み時にログを出力する\nログ出力")},
        {ID_EDIT_MIX, TR_NOOP("CommandPrompts", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を混ぜる\n混合")},
        {ID_EDIT_DELETE, TR_NOOP("CommandPrompts", "選択範囲を削除\n削除")},
        {ID_SET_KEY_CUSTOMIZE,
         TR_NOOP("CommandPrompts", "キーに割り当てる機能を変更します\nキーカスタマイズ")},
        {ID_SMF_PROPERTY, TR_NOOP("CommandPrompts", "SMFのプロパティを編集\nSMFのプロパティ")},
        {ID_NEXT_WINDOW, TR_NOOP("CommandPrompts", "次のｳｨﾝﾄﾞｳに切り替える\n次ﾍﾟｰｼﾞ")},
        {ID_PREV_WINDOW, TR_NOOP("CommandPrompts", "前のｳｨﾝﾄﾞｳに切り替える\n前ﾍﾟｰｼﾞ")},
        {ID_TOOL_VOLUME, TR_NOOP("CommandPrompts", "音量を修正する\n音量修正")},
        {ID_TOOL_SCALE, TR_NOOP("CommandPrompts", "音階を修正する\n音階修正")},
        {ID_TOOL_CTRL, TR_NOOP("CommandPrompts", "CTRLの値を修正する\nCTRL修正")},
        {ID_TOOL_CTRL_INSERT, TR_NOOP("CommandPrompts", "複数のCTRLを一括挿入\nCTRL一括挿入")},
        {ID_TOOL_DURATION, TR_NOOP("CommandPrompts", "複数のNOTEのDur.(音長)を修正\n音長調節")},
        {ID_TOOL_EXPAND, TR_NOOP("CommandPrompts", "音量/音階/CTRLの値を拡大/縮小\n拡大/縮小")},
        {ID_TOOL_BEND_INSERT,
         TR_NOOP("CommandPrompts", "複数のPITCH BENDを一括挿入\nBEND一括挿入")},
        {ID_TOOL_GLISSANDO,
         TR_NOOP("CommandPrompts", "グリッサンドのNOTEを生成する\nグリッサンド")},
        {ID_MEASURE_INSERT, TR_NOOP("CommandPrompts", "任意の位置に小節を挿入する\n小節挿入")},
        {ID_MEASURE_DELETE,
         TR_NOOP("CommandPrompts",
                 "マウスで指定した矩形範囲を含む小節の全情報を削除する\n小節削除")},
        {ID_SET_COLOR, TR_NOOP("CommandPrompts", "表示色を変更します\n色設定")},
        {ID_SET_TEXT_ENCODING,
         TR_NOOP("CommandPrompts",
                 "ファイルを開くときのテキストの文字コードを選びます\n文字コード")},
        {ID_SET_SYNTH,
         TR_NOOP("CommandPrompts",
                 "内蔵シンセサイザ ZAV Synth の SoundFont や音量を変更します\nZAV Synth 設定")},
        {ID_SET_AUTOSAVE,
         TR_NOOP("CommandPrompts", "編集中の曲を復元用に自動保存する間隔を設定します\n自動保存")},
    };
    // A reference to the static table, so callers never copy it.
    return table;
}

} // namespace

CommandPrompt GetCommandPrompt(int id) {
    // Both ends are included, and this test comes before the table lookup, so any table entry for
    // these ids would never be reached.
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4)
        return {QTr("CommandPrompts", "指定のﾌｧｲﾙを開く"), {}};
    const auto& table = Prompts();
    const auto it = table.find(id);
    // An unknown id returns a default CommandPrompt, so both status and tooltip are empty.
    if (it == table.end())
        return {};
    // The whole combined string, newline included, is the translation key, since TR_NOOP only
    // marked it. A translation must keep its newline, or its whole text becomes the status.
    const QString text = QTr("CommandPrompts", it->second);
    // Only the first newline splits. For example, "A\nB\nC" gives status "A" and tooltip "B\nC".
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    // A text with no newline, like the ID_TRACK_PROPERTY entry, is all status and gets an empty
    // tooltip.
    if (nl < 0)
        return {text, {}};
    // For "X\nY", nl is 1, left(1) gives "X" and mid(2) gives "Y". A newline at the very end
    // leaves the tooltip empty.
    return {text.left(nl), text.mid(nl + 1)};
}

QString GetIdlePrompt() {
    // Translated on every call, under the same context as the command texts.
    return QTr("CommandPrompts", "ﾚﾃﾞｨ");
}
