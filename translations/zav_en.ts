<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CClipPayload</name>
    <message>
        <source>クリップボードのデータが短すぎます。</source>
        <translation>The clipboard data is too short.</translation>
    </message>
    <message>
        <source>クリップボードのデータの大きさが中身の数と合いません。</source>
        <translation>The size of the clipboard data does not match its contents.</translation>
    </message>
    <message>
        <source>クリップボードのトラックごとのイベント数が総数と合いません。</source>
        <translation>The clipboard&apos;s event counts per track do not add up to the total.</translation>
    </message>
    <message>
        <source>クリップボードのデータ長の合計が合いません。</source>
        <translation>The clipboard&apos;s data lengths do not add up.</translation>
    </message>
    <message>
        <source>クリップボードのイベントの時刻が範囲の外か、順に並んでいません。</source>
        <translation>An event time on the clipboard is outside the range or out of order.</translation>
    </message>
    <message>
        <source>クリップボードに正しくないイベントがあります。</source>
        <translation>The clipboard holds an invalid event.</translation>
    </message>
    <message>
        <source>クリップボードのデータ番号が正しくありません。</source>
        <translation>A data index on the clipboard is invalid.</translation>
    </message>
    <message>
        <source>クリップボードのイベントとデータの長さが合いません。</source>
        <translation>An event on the clipboard does not match the length of its data.</translation>
    </message>
    <message>
        <source>クリップボードのデータ数がイベントと合いません。</source>
        <translation>The number of data blocks on the clipboard does not match the events.</translation>
    </message>
    <message>
        <source>記録長    = </source>
        <translation>Length    = </translation>
    </message>
    <message>
        <source>Track数   = </source>
        <translation>Tracks    = </translation>
    </message>
    <message>
        <source>総EVENT数 = </source>
        <translation>Events    = </translation>
    </message>
    <message>
        <source>登録MB数  = </source>
        <translation>Blocks    = </translation>
    </message>
    <message>
        <source>登録MB量  = </source>
        <translation>Block size= </translation>
    </message>
</context>
<context>
    <name>CClipRange</name>
    <message>
        <source> のデータを読み込めません。</source>
        <translation>: its data cannot be read.</translation>
    </message>
    <message>
        <source>範囲のデータが多すぎてクリップボードに入りません。</source>
        <translation>The range holds too much data for the clipboard.</translation>
    </message>
    <message>
        <source>範囲のトラックが曲にありません。</source>
        <translation>The tracks of the range are not in the song.</translation>
    </message>
    <message>
        <source> を変更できませんでした。</source>
        <translation> could not be changed.</translation>
    </message>
    <message>
        <source>貼り付け先のトラックが曲にありません。</source>
        <translation>The target tracks of the paste are not in the song.</translation>
    </message>
    <message>
        <source>貼り付けると曲の最後の Tick (4294967295) を越えます。</source>
        <translation>Pasting would go past the song&apos;s last tick (4294967295).</translation>
    </message>
    <message>
        <source>データ領域に入りきりません。</source>
        <translation>The data does not fit into the data pool.</translation>
    </message>
</context>
<context>
    <name>CFileByteSink</name>
    <message>
        <source>読み出すプロセスがありません</source>
        <translation>no process is reading</translation>
    </message>
</context>
<context>
    <name>CReplaceFile</name>
    <message>
        <source>ファイルに書き込めません: </source>
        <translation>Cannot write the file: </translation>
    </message>
    <message>
        <source>保存先がフォルダです: </source>
        <translation>The target is a folder: </translation>
    </message>
    <message>
        <source>リンク先のファイルを特定できません</source>
        <translation>cannot resolve the link&apos;s target</translation>
    </message>
    <message>
        <source>読み出すプロセスがありません</source>
        <translation>no process is reading</translation>
    </message>
    <message>
        <source>書き込む間にファイルが置き換えられました</source>
        <translation>the file was replaced while it was being written</translation>
    </message>
    <message>
        <source>ファイルを置き換えられません: </source>
        <translation>Cannot replace the file: </translation>
    </message>
</context>
<context>
    <name>CRtMidiBackend</name>
    <message>
        <source> を使えません</source>
        <translation> cannot be used</translation>
    </message>
    <message>
        <source>ポートを開けません (</source>
        <translation>cannot open the port (</translation>
    </message>
    <message>
        <source>ポートを開けません</source>
        <translation>cannot open the port</translation>
    </message>
    <message>
        <source>MIDI システムを使えません (</source>
        <translation>the MIDI system cannot be used (</translation>
    </message>
    <message>
        <source>デバイスが見つかりません</source>
        <translation>device not found</translation>
    </message>
</context>
<context>
    <name>CRtMidiInConnection</name>
    <message>
        <source>ポートを開けません (</source>
        <translation>cannot open the port (</translation>
    </message>
    <message>
        <source>ポートを開けません</source>
        <translation>cannot open the port</translation>
    </message>
</context>
<context>
    <name>CSampleScratch</name>
    <message>
        <source>一時ファイルを作れません</source>
        <translation>cannot create a temporary file</translation>
    </message>
    <message>
        <source>一時ファイルに書き込めません</source>
        <translation>cannot write the temporary file</translation>
    </message>
    <message>
        <source>一時ファイルを読めません</source>
        <translation>cannot read the temporary file</translation>
    </message>
</context>
<context>
    <name>CSmfReader</name>
    <message>
        <source>%sがチャンクの終わりを越えています。</source>
        <translation>%s runs past the end of the chunk.</translation>
    </message>
    <message>
        <source>%sが読めません。</source>
        <translation>%s cannot be read.</translation>
    </message>
    <message>
        <source>%sの途中でファイルが終わっています。</source>
        <translation>The file ends inside %s.</translation>
    </message>
    <message>
        <source>%sを読めません: %s</source>
        <translation>%s cannot be read: %s</translation>
    </message>
    <message>
        <source>チャンクの終わりに %llu バイトが残っています。</source>
        <translation>%llu bytes are left at the end of the chunk.</translation>
    </message>
    <message>
        <source>%s (%llu バイト) に対してファイルの残りが %llu バイトしかありません。</source>
        <translation>%s needs %llu bytes, but only %llu bytes of the file are left.</translation>
    </message>
    <message>
        <source>%llu バイト</source>
        <translation>%llu bytes</translation>
    </message>
    <message>
        <source>ヘッダ</source>
        <translation>the header</translation>
    </message>
    <message>
        <source>フォーマット %u</source>
        <translation>format %u</translation>
    </message>
    <message>
        <source>%d フレーム/秒, %d ティック/フレーム → 4分音符あたり %u ティック</source>
        <translation>%d frames/s, %d ticks/frame -&gt; %u ticks per quarter note</translation>
    </message>
    <message>
        <source>ヘッダの長さが %lu です。</source>
        <translation>The header&apos;s length is %lu.</translation>
    </message>
    <message>
        <source>フォーマット 0 でトラック数が %u です。</source>
        <translation>Format 0 with %u tracks.</translation>
    </message>
    <message>
        <source>ヘッダの残り</source>
        <translation>the rest of the header</translation>
    </message>
    <message>
        <source>警告 %04x: </source>
        <translation>Warning %04x: </translation>
    </message>
    <message>
        <source>チャンクヘッダ</source>
        <translation>a chunk header</translation>
    </message>
    <message>
        <source>トラックチャンク</source>
        <translation>a track chunk</translation>
    </message>
    <message>
        <source>チャンク</source>
        <translation>a chunk</translation>
    </message>
    <message>
        <source>%s (%lu バイト)</source>
        <translation>%s (%lu bytes)</translation>
    </message>
    <message>
        <source>トラックの作業ファイル: %s</source>
        <translation>the track&apos;s work file: %s</translation>
    </message>
    <message>
        <source>End of Track がありません。</source>
        <translation>No End of Track.</translation>
    </message>
    <message>
        <source>End of Track の後ろに %llu バイトが残っています。</source>
        <translation>%llu bytes are left after the End of Track.</translation>
    </message>
    <message>
        <source>デルタタイム</source>
        <translation>a delta time</translation>
    </message>
    <message>
        <source>イベント</source>
        <translation>an event</translation>
    </message>
    <message>
        <source>データバイト %02x の前にチャンネルメッセージがありません。</source>
        <translation>No channel message before data byte %02x.</translation>
    </message>
    <message>
        <source>メタイベント</source>
        <translation>a meta event</translation>
    </message>
    <message>
        <source>データ長</source>
        <translation>a data length</translation>
    </message>
    <message>
        <source>メタイベントのデータ</source>
        <translation>the data of a meta event</translation>
    </message>
    <message>
        <source>エクスクルーシブのデータ</source>
        <translation>the data of an exclusive</translation>
    </message>
    <message>
        <source>データが多すぎます。</source>
        <translation>Too much data.</translation>
    </message>
    <message>
        <source>ZAV のパラメータが正しくありません。</source>
        <translation>ZAV&apos;s parameters are invalid.</translation>
    </message>
    <message>
        <source>Channel Prefix のデータが %zu バイトです。</source>
        <translation>A Channel Prefix with %zu bytes of data.</translation>
    </message>
    <message>
        <source>Port Change のデータが %zu バイトです。</source>
        <translation>A Port Change with %zu bytes of data.</translation>
    </message>
    <message>
        <source>End of Track にデータが %zu バイトあります。</source>
        <translation>An End of Track with %zu bytes of data.</translation>
    </message>
    <message>
        <source>最初のトラック以外に拍子があります。</source>
        <translation>A time signature outside the first track.</translation>
    </message>
    <message>
        <source>拍子のデータが %zu バイトです。</source>
        <translation>A time signature with %zu bytes of data.</translation>
    </message>
    <message>
        <source>トラックの作業ファイルを読めません: %s</source>
        <translation>Cannot read the track&apos;s work file: %s</translation>
    </message>
</context>
<context>
    <name>CSmfWriter</name>
    <message>
        <source>ファイルに書き込めません: </source>
        <translation>Cannot write the file: </translation>
    </message>
    <message>
        <source>トラックが多すぎます (最大 65535)。</source>
        <translation>Too many tracks (at most 65535).</translation>
    </message>
    <message>
        <source>イベントの間隔が SMF で表せる長さ (268435455 ティック) を超えています。</source>
        <translation>Two events lie further apart than an SMF can express (268435455 ticks).</translation>
    </message>
    <message>
        <source>メタイベントのデータが長すぎます。</source>
        <translation>A meta event&apos;s data is too long.</translation>
    </message>
    <message>
        <source>エクスクルーシブのデータが長すぎます。</source>
        <translation>An exclusive&apos;s data is too long.</translation>
    </message>
    <message>
        <source>作業ファイルを作れません: </source>
        <translation>Cannot create a work file: </translation>
    </message>
    <message>
        <source>作業ファイルに書き込めません: </source>
        <translation>Cannot write the work file: </translation>
    </message>
    <message>
        <source>トラックが SMF で表せる大きさ (4 GiB) を超えています。</source>
        <translation>A track is larger than an SMF can hold (4 GiB).</translation>
    </message>
    <message>
        <source>作業ファイルを読めません: </source>
        <translation>Cannot read the work file: </translation>
    </message>
    <message>
        <source>短すぎます</source>
        <translation>too short</translation>
    </message>
    <message>
        <source>トラックの作業ファイルを読めません。</source>
        <translation>Cannot read the track&apos;s work file.</translation>
    </message>
    <message>
        <source>書き込みを中断しました。</source>
        <translation>Writing was cancelled.</translation>
    </message>
</context>
<context>
    <name>CSynthBackend</name>
    <message>
        <source>音声を出力できません (PipeWire/PulseAudio、JACK、ALSA のどれも使えません)</source>
        <translation>No audio output (none of PipeWire/PulseAudio, JACK, ALSA can be used)</translation>
    </message>
    <message>
        <source>音声を出力できません (オーディオ ドライバ </source>
        <translation>No audio output (audio driver </translation>
    </message>
    <message>
        <source>ZAV Synth: 送信待ちのメッセージが多すぎます</source>
        <translation>ZAV Synth: too many messages waiting</translation>
    </message>
    <message>
        <source>デバイスが見つかりません: </source>
        <translation>Device not found: </translation>
    </message>
    <message>
        <source>ZAV Synth は入力デバイスではありません</source>
        <translation>ZAV Synth is not an input device</translation>
    </message>
</context>
<context>
    <name>CSynthEngine</name>
    <message>
        <source>GM SoundFont が見つかりません。timgm6mb-soundfont か fluid-soundfont-gm をインストールするか、「設定」メニューの「ZAV Synth」(zavtool では設定ファイルの [ZAV Synth] SoundFont) で指定してください</source>
        <translation>No GM SoundFont found. Install timgm6mb-soundfont or fluid-soundfont-gm, or choose one under Settings &gt; ZAV Synth (for zavtool: [ZAV Synth] SoundFont in the settings file)</translation>
    </message>
    <message>
        <source>SoundFont がありません: </source>
        <translation>SoundFont not found: </translation>
    </message>
    <message>
        <source>SoundFont ではなくフォルダです: </source>
        <translation>A folder, not a SoundFont: </translation>
    </message>
    <message>
        <source>SoundFont を読めません: </source>
        <translation>Cannot read the SoundFont: </translation>
    </message>
    <message>
        <source>SoundFont (SF2) のファイルではありません: </source>
        <translation>Not a SoundFont (SF2) file: </translation>
    </message>
    <message>
        <source>SoundFont が途中で切れています: </source>
        <translation>The SoundFont is truncated: </translation>
    </message>
    <message>
        <source>シンセサイザを作れません (メモリ不足)</source>
        <translation>Cannot create the synthesizer (out of memory)</translation>
    </message>
    <message>
        <source>シンセサイザを作れません</source>
        <translation>Cannot create the synthesizer</translation>
    </message>
    <message>
        <source>SoundFont が壊れているか読めません: </source>
        <translation>The SoundFont is broken or unreadable: </translation>
    </message>
</context>
<context>
    <name>CSynthRenderer</name>
    <message>
        <source>演奏するイベントがありません</source>
        <translation>nothing to play</translation>
    </message>
    <message>
        <source>中断しました</source>
        <translation>cancelled</translation>
    </message>
    <message>
        <source>書き込みに失敗しました</source>
        <translation>writing failed</translation>
    </message>
</context>
<context>
    <name>CUndoHistory</name>
    <message>
        <source>履歴が曲と合わないので、元に戻せません。</source>
        <translation>The history does not match the song, so it cannot be undone.</translation>
    </message>
    <message>
        <source>トラック名を保存できません。</source>
        <translation>Cannot store the track name.</translation>
    </message>
    <message>
        <source> がありません。</source>
        <translation> does not exist.</translation>
    </message>
    <message>
        <source> のデータを読めません。</source>
        <translation>: its data cannot be read.</translation>
    </message>
    <message>
        <source> は開かれているので、削除できません。</source>
        <translation> is open and cannot be deleted.</translation>
    </message>
    <message>
        <source>題名・トラック名か著作権を保存できません。</source>
        <translation>Cannot store the title, a track name or the copyright.</translation>
    </message>
    <message>
        <source>トラックのファイルを書けないので、元に戻せません。</source>
        <translation>The track&apos;s file cannot be written, so it cannot be undone.</translation>
    </message>
    <message>
        <source>トラックのファイルを書けないので、やり直せません。</source>
        <translation>The track&apos;s file cannot be written, so it cannot be redone.</translation>
    </message>
    <message>
        <source>トラックのファイルを書けません。変更はメモリーに残っています。</source>
        <translation>Cannot write the track&apos;s file. The changes are kept in memory.</translation>
    </message>
    <message>
        <source>元に戻す操作がありません。</source>
        <translation>Nothing to undo.</translation>
    </message>
    <message>
        <source>やり直す操作がありません。</source>
        <translation>Nothing to redo.</translation>
    </message>
</context>
<context>
    <name>CUndoSpill</name>
    <message>
        <source>大きさが違います</source>
        <translation>the size differs</translation>
    </message>
    <message>
        <source>途中で終わっています</source>
        <translation>it ends early</translation>
    </message>
    <message>
        <source>内容が書いたときと違います</source>
        <translation>the contents differ from what was written</translation>
    </message>
    <message>
        <source>元に戻すためのデータを読めません。</source>
        <translation>Cannot read the data to undo.</translation>
    </message>
    <message>
        <source>やり直すためのデータを読めません。</source>
        <translation>Cannot read the data to redo.</translation>
    </message>
</context>
<context>
    <name>CVirtualBackend</name>
    <message>
        <source>デバイスがなくなりました</source>
        <translation>the device is gone</translation>
    </message>
    <message>
        <source>デバイスが見つかりません</source>
        <translation>device not found</translation>
    </message>
    <message>
        <source>デバイスを開けません</source>
        <translation>cannot open the device</translation>
    </message>
</context>
<context>
    <name>CWavWriter</name>
    <message>
        <source>ファイルに書き込めません: </source>
        <translation>Cannot write the file: </translation>
    </message>
    <message>
        <source>WAV ファイルの上限 (4 GiB) を超えます: </source>
        <translation>Over the WAV file limit (4 GiB): </translation>
    </message>
    <message>
        <source>ファイルが開いていません</source>
        <translation>the file is not open</translation>
    </message>
    <message>
        <source>WAV ヘッダの長さと書き込んだ長さが違います: </source>
        <translation>The WAV header&apos;s length differs from what was written: </translation>
    </message>
</context>
<context>
    <name>GlissandoTool</name>
    <message>
        <source>音名は C から B で指定してください。</source>
        <translation>The note name must be C to B.</translation>
    </message>
    <message>
        <source>オクターブは -1 から 9 までで指定してください。</source>
        <translation>The octave must be -1 to 9.</translation>
    </message>
    <message>
        <source>ベロシティは 0 から 127 までで指定してください。</source>
        <translation>The velocity must be 0 to 127.</translation>
    </message>
    <message>
        <source>調号が正しくありません。</source>
        <translation>The key signature is invalid.</translation>
    </message>
    <message>
        <source>開始時刻が終了時刻より前になっていません。</source>
        <translation>The start time is not before the end time.</translation>
    </message>
    <message>
        <source>開始と終了が同じ音です。</source>
        <translation>The start and end notes are the same.</translation>
    </message>
    <message>
        <source> は曲にありません。</source>
        <translation> is not in the song.</translation>
    </message>
</context>
<context>
    <name>MeasureInsertTool</name>
    <message>
        <source>小節数が 0 なので、何も挿入しません。</source>
        <translation>The number of measures is 0, so nothing is inserted.</translation>
    </message>
    <message>
        <source>拍子の分子が 0 なので、小節を挿入しません。</source>
        <translation>The time signature&apos;s numerator is 0, so no measures are inserted.</translation>
    </message>
    <message>
        <source>挿入位置は 0 から 9999 までで指定してください。</source>
        <translation>The position must be 0 to 9999.</translation>
    </message>
    <message>
        <source>小節数は 1 から 9999 までで指定してください。</source>
        <translation>The number of measures must be 1 to 9999.</translation>
    </message>
    <message>
        <source>拍子の分子は 1 から 127 までで指定してください。</source>
        <translation>The time signature&apos;s numerator must be 1 to 127.</translation>
    </message>
    <message>
        <source>拍子の分母は 1 から 128 までの 2 のべき乗です。</source>
        <translation>The time signature&apos;s denominator is a power of 2 from 1 to 128.</translation>
    </message>
    <message>
        <source>挿入すると曲の最後の Tick (4294967295) を越えます。</source>
        <translation>Inserting would go past the song&apos;s last tick (4294967295).</translation>
    </message>
    <message>
        <source>トラックのデータを読み書きできませんでした。</source>
        <translation>The track&apos;s data could not be read or written.</translation>
    </message>
</context>
<context>
    <name>MidiBackends</name>
    <message>
        <source>環境変数 ZAV_MIDI_BACKEND の値 &quot;</source>
        <translation>The value &quot;</translation>
    </message>
    <message>
        <source>&quot; は使えません (alsa, jack, virtual のどれかです)。ALSA と JACK を使います。</source>
        <translation>&quot; of ZAV_MIDI_BACKEND cannot be used (it is alsa, jack or virtual). Using ALSA and JACK.</translation>
    </message>
</context>
<context>
    <name>MidiDeviceText</name>
    <message>
        <source>機種固有</source>
        <translation>Device specific</translation>
    </message>
    <message>
        <source>汎用 MIDI</source>
        <translation>Generic MIDI</translation>
    </message>
    <message>
        <source>GM 対応</source>
        <translation>GM</translation>
    </message>
    <message>
        <source>GS 対応</source>
        <translation>GS</translation>
    </message>
    <message>
        <source>XG 対応</source>
        <translation>XG</translation>
    </message>
    <message>
        <source>MT-32 対応</source>
        <translation>MT-32</translation>
    </message>
    <message>
        <source>GM2 対応</source>
        <translation>GM2</translation>
    </message>
    <message>
        <source>シンセサイザ</source>
        <translation>Synthesizer</translation>
    </message>
    <message>
        <source>サンプル直接再生</source>
        <translation>Direct sample playback</translation>
    </message>
    <message>
        <source>サンプル再生</source>
        <translation>Sample playback</translation>
    </message>
    <message>
        <source>ハードウェア</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>ソフトウェア</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>音源</source>
        <translation>Sound module</translation>
    </message>
    <message>
        <source>外部接続ポート</source>
        <translation>External port</translation>
    </message>
    <message>
        <source>アプリケーション</source>
        <translation>Application</translation>
    </message>
    <message>
        <source>仮想デバイス</source>
        <translation>Virtual device</translation>
    </message>
    <message>
        <source>JACK MIDI ポート</source>
        <translation>JACK MIDI port</translation>
    </message>
    <message>
        <source>内蔵シンセサイザ</source>
        <translation>Built-in synthesizer</translation>
    </message>
    <message>
        <source>ソフトウェア シンセサイザ</source>
        <translation>Software synthesizer</translation>
    </message>
    <message>
        <source>MIDIハードウェア ポート</source>
        <translation>MIDI hardware port</translation>
    </message>
    <message>
        <source>ALSA シーケンサ</source>
        <translation>ALSA sequencer</translation>
    </message>
    <message>
        <source>仮想 MIDI</source>
        <translation>Virtual MIDI</translation>
    </message>
    <message>
        <source>方式 : </source>
        <translation>System : </translation>
    </message>
    <message>
        <source>
方向 : </source>
        <translation>
Direction : </translation>
    </message>
    <message>
        <source>入力</source>
        <translation>input</translation>
    </message>
    <message>
        <source>出力</source>
        <translation>output</translation>
    </message>
    <message>
        <source>
クライアント : </source>
        <translation>
Client : </translation>
    </message>
    <message>
        <source>
ポート : </source>
        <translation>
Port : </translation>
    </message>
    <message>
        <source>種類 : 内蔵シンセサイザ (General MIDI, libfluidsynth)
</source>
        <translation>Kind : built-in synthesizer (General MIDI, libfluidsynth)
</translation>
    </message>
    <message>
        <source>使用不可 : </source>
        <translation>Unusable : </translation>
    </message>
    <message>
        <source>種類 : </source>
        <translation>Kind : </translation>
    </message>
    <message>
        <source>機能 : </source>
        <translation>Caps : </translation>
    </message>
    <message>
        <source>&#x3000;</source>
        <translation>  </translation>
    </message>
    <message>
        <source>音声数     : %d
同時発音数 : %d
有効 ch.   : %04X
</source>
        <translation>Voices     : %d
Polyphony  : %d
Channels   : %04X
</translation>
    </message>
    <message>
        <source>ZAV:装置の情報</source>
        <translation>ZAV:Device Information</translation>
    </message>
</context>
<context>
    <name>MidiIfEdit</name>
    <message>
        <source> (未接続)</source>
        <translation> (not connected)</translation>
    </message>
    <message>
        <source>(なし)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>通常</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>PORT番号が重複しました。
上書きしますか？</source>
        <translation>This PORT number is already used.
Replace it?</translation>
    </message>
    <message>
        <source>ZAV:出力デバイス変更</source>
        <translation>ZAV:Output Device</translation>
    </message>
</context>
<context>
    <name>RegularFile</name>
    <message>
        <source>通常のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
</context>
<context>
    <name>RunInsertTool</name>
    <message>
        <source>は </source>
        <translation> must be from </translation>
    </message>
    <message>
        <source> から </source>
        <translation> to </translation>
    </message>
    <message>
        <source> までで指定してください。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>時分割 (Step)</source>
        <translation>The step</translation>
    </message>
    <message>
        <source>ベンド値</source>
        <translation>The bend value</translation>
    </message>
    <message>
        <source>ベンド値 (%)</source>
        <translation>The bend value (%)</translation>
    </message>
    <message>
        <source>コントロール番号</source>
        <translation>The controller number</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>範囲が長すぎます。時分割を大きくするか、範囲を短くしてください。</source>
        <translation>The range is too long. Use a larger step or a shorter range.</translation>
    </message>
</context>
<context>
    <name>SmfFile</name>
    <message>
        <source>: 読み込むファイルと同じです</source>
        <translation>: it is the file being read</translation>
    </message>
    <message>
        <source>ファイルに書き込めません: </source>
        <translation>Cannot write the file: </translation>
    </message>
    <message>
        <source>同じ音が鳴っている間に同じ音を発音しているため、%llu 個のノートを次の発音までの長さで保存しました。</source>
        <translation>%llu notes were struck again while still sounding and were saved as lasting until the next strike.</translation>
    </message>
</context>
<context>
    <name>SmfProblem</name>
    <message>
        <source>ファイルが途中で終わっているか、読み込めません。</source>
        <translation>The file ends early or cannot be read.</translation>
    </message>
    <message>
        <source>トラックチャンクの長さとイベントが合いません。</source>
        <translation>A track chunk&apos;s length does not match its events.</translation>
    </message>
    <message>
        <source>ステータスのないデータバイトがあります。</source>
        <translation>A data byte without a status.</translation>
    </message>
    <message>
        <source>可変長数値が4バイトを超えています。</source>
        <translation>A variable-length number longer than 4 bytes.</translation>
    </message>
    <message>
        <source>イベントの時刻が扱える範囲を超えています。</source>
        <translation>An event time beyond the range that can be handled.</translation>
    </message>
    <message>
        <source>分解能 (Division) が 0 です。</source>
        <translation>The resolution (division) is 0.</translation>
    </message>
    <message>
        <source>メモリが足りません。</source>
        <translation>Out of memory.</translation>
    </message>
    <message>
        <source>読み込みを中断しました。</source>
        <translation>Reading was cancelled.</translation>
    </message>
    <message>
        <source>作業ファイルに書き込めません。</source>
        <translation>Cannot write a work file.</translation>
    </message>
    <message>
        <source>ファイルを開けません。</source>
        <translation>Cannot open the file.</translation>
    </message>
    <message>
        <source>ファイルの先頭が &quot;MThd&quot; ではありません。</source>
        <translation>The file does not start with &quot;MThd&quot;.</translation>
    </message>
    <message>
        <source>ヘッダまたはメタイベントの形式が正しくありません。</source>
        <translation>The header or a meta event is malformed.</translation>
    </message>
    <message>
        <source>MIDIトラック以外のチャンクを読み飛ばしました。</source>
        <translation>A chunk other than a MIDI track was skipped.</translation>
    </message>
    <message>
        <source>最後のチャンクの後ろのデータを無視しました。</source>
        <translation>Data after the last chunk was ignored.</translation>
    </message>
    <message>
        <source>分子が 0 の拍子を無視しました。</source>
        <translation>A time signature with numerator 0 was ignored.</translation>
    </message>
    <message>
        <source>SMPTE 形式の分解能を4分音符あたりのティック数として読みました。</source>
        <translation>A SMPTE division was read as ticks per quarter note.</translation>
    </message>
    <message>
        <source>SMF にないフォーマットをフォーマット 1 として読みました。</source>
        <translation>A format SMF does not know was read as format 1.</translation>
    </message>
    <message>
        <source>不明な問題です。</source>
        <translation>Unknown problem.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source> (ファイル位置 %llu, トラック %d)</source>
        <translation> (file offset %llu, track %d)</translation>
    </message>
    <message>
        <source> (ファイル位置 %llu)</source>
        <translation> (file offset %llu)</translation>
    </message>
</context>
<context>
    <name>TempFiles</name>
    <message>
        <source>一時フォルダ </source>
        <translation>The temporary folder </translation>
    </message>
    <message>
        <source> を使えません: </source>
        <translation> cannot be used: </translation>
    </message>
    <message>
        <source> に作業フォルダを作れません: </source>
        <translation>: cannot create a work folder in it: </translation>
    </message>
</context>
<context>
    <name>ValueTools</name>
    <message>
        <source>は </source>
        <translation> must be from </translation>
    </message>
    <message>
        <source> から </source>
        <translation> to </translation>
    </message>
    <message>
        <source> までで指定してください。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>コントロール番号</source>
        <translation>The controller number</translation>
    </message>
    <message>
        <source>シフト量</source>
        <translation>The shift</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>＞</source>
        <translation>＞</translation>
    </message>
    <message>
        <source>＜</source>
        <translation>＜</translation>
    </message>
    <message>
        <source>－</source>
        <translation>－</translation>
    </message>
    <message>
        <source>～</source>
        <translation>～</translation>
    </message>
    <message>
        <source>閾値</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>拡大/縮小率 (%)</source>
        <translation>The scale (%)</translation>
    </message>
    <message>
        <source>加算/減算の量</source>
        <translation>The amount</translation>
    </message>
</context>
</TS>
