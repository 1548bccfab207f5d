#include "ui/CommandPrompts.h"

#include "ui/CommandIds.h"

#include <unordered_map>

namespace {

// "status\ntooltip", as the string table holds them.
const std::unordered_map<int, const char*>& Prompts() {
    static const std::unordered_map<int, const char*> table = {
        // The framework's commands.
        {ID_FILE_NEW, "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"},
        {ID_FILE_OPEN, "既存のﾌｧｲﾙを開く\n開く"},
        {ID_FILE_SAVE, "作業中のﾌｧｲﾙを上書きして保存\n保存"},
        {ID_FILE_SAVE_AS, "作業中のﾌｧｲﾙを新しい名前で保存\n名前を付けて保存"},
        {ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷\n印刷"},
        {ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
        {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
        {ID_EDIT_COPY, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ"},
        {ID_EDIT_CUT, "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り"},
        {ID_EDIT_PASTE, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け"},
        {ID_EDIT_UNDO, "直前に行った動作を元に戻す\n元に戻す"},
        {ID_EDIT_REDO, "元に戻した動作をやり直す\nやり直し"},
        {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示/非表示"},
        {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示"},
        // The program's own commands.
        {ID_VIEW_MIDI_BAR, "MIDI接続ﾂｰﾙ ﾊﾞｰの表示/非表示\nMIDI接続ﾊﾞｰの表示/非表示"},
        {ID_TRACK_PIANO_ROLL, "トラックの音符をピアノロールで表示・編集します\nピアノロール"},
        {ID_SET_FONT, "表示フォントを変更します\nフォント変更"},
        {ID_SET_MIDI_IF, "使用するMIDIデバイスを変更します\nMIDIデバイス変更"},
        {ID_TRACK_ADD, "トラックを１つ追加します\nトラック追加"},
        {ID_TRACK_PROPERTY, "トラックの情報"},
        {ID_TRACK_DELETE, "トラックを１つ削除します\nトラック削除"},
        {ID_TRACK_EDIT, "トラックを編集します\nトラック編集"},
        {ID_MIDI_STOP, "MIDI演奏を中断します\nMIDI中断"},
        {ID_MIDI_PLAY, "MIDIに接続し演奏します\nMIDI演奏"},
        {ID_MIDI_RECORD, "MIDIに接続し録音します\nMIDI録音"},
        {ID_MIDI_REALTIME_RECORD,
         "マーカーの位置から演奏しながら MIDI 入力を録音します\nリアルタイム録音"},
        {ID_MIDI_METRONOME, "録音中にメトロノームを鳴らします\nメトロノーム"},
        {ID_MIDI_RECORD_SETTINGS, "録音先、カウント、メトロノームの音を設定します\n録音設定"},
        {ID_TOOL_QUANTIZE, "範囲のノートをグリッドに合わせます\nクオンタイズ"},
        {ID_MIDI_RESET, "MIDIを初期化します\nMIDI初期化"},
        {ID_RECT_EDIT, "矩形編集画面の表示/非表示\n矩形編集画面の表示/非表示"},
        {ID_LOG_OUTPUT, "SMFの読込み時にログを出力する\nログ出力"},
        {ID_EDIT_MIX, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を混ぜる\n混合"},
        {ID_EDIT_DELETE, "選択範囲を削除\n削除"},
        {ID_SET_KEY_CUSTOMIZE, "キーに割り当てる機能を変更します\nキーカスタマイズ"},
        {ID_SMF_PROPERTY, "SMFのプロパティを編集\nSMFのプロパティ"},
        {ID_NEXT_WINDOW, "次のｳｨﾝﾄﾞｳに切り替える\n次ﾍﾟｰｼﾞ"},
        {ID_PREV_WINDOW, "前のｳｨﾝﾄﾞｳに切り替える\n前ﾍﾟｰｼﾞ"},
        {ID_TOOL_VOLUME, "音量を修正する\n音量修正"},
        {ID_TOOL_SCALE, "音階を修正する\n音階修正"},
        {ID_TOOL_CTRL, "CTRLの値を修正する\nCTRL修正"},
        {ID_TOOL_CTRL_INSERT, "複数のCTRLを一括挿入\nCTRL一括挿入"},
        {ID_TOOL_DURATION, "複数のNOTEのDur.(音長)を修正\n音長調節"},
        {ID_TOOL_EXPAND, "音量/音階/CTRLの値を拡大/縮小\n拡大/縮小"},
        {ID_TOOL_BEND_INSERT, "複数のPITCH BENDを一括挿入\nBEND一括挿入"},
        {ID_TOOL_GLISSANDO, "グリッサンドのNOTEを生成する\nグリッサンド"},
        {ID_MEASURE_INSERT, "任意の位置に小節を挿入する\n小節挿入"},
        {ID_MEASURE_DELETE, "マウスで指定した矩形範囲を含む小節の全情報を削除する\n小節削除"},
        {ID_SET_COLOR, "表示色を変更します\n色設定"},
        {ID_SET_TEXT_ENCODING, "ファイルを開くときのテキストの文字コードを選びます\n文字コード"},
        {ID_SET_SYNTH,
         "内蔵シンセサイザ ZAV Synth の SoundFont や音量を変更します\nZAV Synth 設定"},
        {ID_SET_AUTOSAVE, "編集中の曲を復元用に自動保存する間隔を設定します\n自動保存"},
    };
    return table;
}

} // namespace

CommandPrompt GetCommandPrompt(int id) {
    if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE4)
        return {QStringLiteral("指定のﾌｧｲﾙを開く"), {}};
    const auto& table = Prompts();
    const auto it = table.find(id);
    if (it == table.end())
        return {};
    const QString text = QString::fromUtf8(it->second);
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    if (nl < 0)
        return {text, {}};
    return {text.left(nl), text.mid(nl + 1)};
}

QString GetIdlePrompt() {
    return QStringLiteral("ﾚﾃﾞｨ");
}
