<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(ZAV)</source>
        <translation>About ZAV</translation>
    </message>
</context>
<context>
    <name>CAlsaBackend</name>
    <message>
        <source>ALSA を使えません</source>
        <translation>ALSA cannot be used</translation>
    </message>
    <message>
        <source>デバイスが見つかりません</source>
        <translation>device not found</translation>
    </message>
</context>
<context>
    <name>CAlsaSeqConnection</name>
    <message>
        <source>ALSA を使えません</source>
        <translation>ALSA cannot be used</translation>
    </message>
    <message>
        <source>ポートを開けません</source>
        <translation>cannot open the port</translation>
    </message>
    <message>
        <source>ポートを開けません (接続できません)</source>
        <translation>cannot open the port (cannot connect)</translation>
    </message>
    <message>
        <source>ALSA のキューを作れないため、予約せずに直接送ります</source>
        <translation>No ALSA queue could be made: messages are sent directly, not scheduled</translation>
    </message>
    <message>
        <source>MIDI メッセージではありません</source>
        <translation>not a MIDI message</translation>
    </message>
    <message>
        <source>ALSA: 送信できません (</source>
        <translation>ALSA: cannot send (</translation>
    </message>
</context>
<context>
    <name>CAutoSaveDlg</name>
    <message>
        <source>ZAV:自動保存</source>
        <translation>ZAV:Autosave</translation>
    </message>
    <message>
        <source> 分ごと</source>
        <translation> min</translation>
    </message>
    <message>
        <source>しない</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>自動保存の間隔(&amp;I):</source>
        <translation>Autosave &amp;interval:</translation>
    </message>
    <message>
        <source>編集中の曲を復元用のファイルに保存します。元のファイルは変わりません。
ZAV が異常終了したときは、次の起動で復元できます。</source>
        <translation>Saves the song you are editing to a recovery file; your own file is not changed.
If ZAV ends unexpectedly, the song can be recovered at the next start.</translation>
    </message>
</context>
<context>
    <name>CAutoSaver</name>
    <message>
        <source>自動保存できません (編集は続けられます): %1</source>
        <translation>Cannot autosave (you can go on editing): %1</translation>
    </message>
    <message>
        <source>復元フォルダを使えません</source>
        <translation>The recovery folder cannot be used</translation>
    </message>
</context>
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
    <name>CColorDlg</name>
    <message>
        <source>ZAV:色設定</source>
        <translation>ZAV:Colors</translation>
    </message>
    <message>
        <source>色設定</source>
        <translation>Colors</translation>
    </message>
    <message>
        <source>表示例</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>PLAYモードの色</source>
        <translation>PLAY mode colors</translation>
    </message>
    <message>
        <source>簡易楽譜画面</source>
        <translation>Score view</translation>
    </message>
    <message>
        <source>演奏箇所(縦線)</source>
        <translation>Play position (line)</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ピアノロール</source>
        <translation>Piano Roll</translation>
    </message>
    <message>
        <source>音符</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>選択した音符</source>
        <translation>Selected notes</translation>
    </message>
    <message>
        <source>ベロシティ・コントロール</source>
        <translation>Velocity/CC</translation>
    </message>
</context>
<context>
    <name>CDurationDlg</name>
    <message>
        <source>ZAV:音長調節</source>
        <translation>ZAV:Note Length</translation>
    </message>
    <message>
        <source>加算/減算</source>
        <translation>Add/Subtract</translation>
    </message>
    <message>
        <source>拡大/縮小</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>(-999～999)</source>
        <translation>(-999 to 999)</translation>
    </message>
    <message>
        <source>調節方法</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>量</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>％(10～400)</source>
        <translation>% (10 to 400)</translation>
    </message>
</context>
<context>
    <name>CEditDataDlg</name>
    <message>
        <source>「%1」はSMFのテキストに使えない文字です。</source>
        <translation>&quot;%1&quot; cannot be used in an SMF text.</translation>
    </message>
</context>
<context>
    <name>CEnvDlg</name>
    <message>
        <source>操作キー カスタマイズ</source>
        <translation>Customize Keys</translation>
    </message>
    <message>
        <source>MTrkウィンドウ</source>
        <translation>MTrk window</translation>
    </message>
    <message>
        <source>適用(&amp;A)</source>
        <translation>&amp;Apply</translation>
    </message>
    <message>
        <source>キーの設定を保存できません。
%1
変更はこの実行の間だけ有効です。</source>
        <translation>The key settings cannot be saved.
%1
The changes last only until ZAV is closed.</translation>
    </message>
    <message>
        <source>ZAV:キー カスタマイズ</source>
        <translation>ZAV:Customize Keys</translation>
    </message>
</context>
<context>
    <name>CEnvKeyFn</name>
    <message>
        <source>ﾌｧﾝｸｼｮﾝｷｰの数(1～24)</source>
        <translation>Function keys (1 to 24)</translation>
    </message>
    <message>
        <source>0 から %1 までの整数を入力してください。</source>
        <translation>Enter a whole number from 0 to %1.</translation>
    </message>
    <message>
        <source>ZAV:キー カスタマイズ</source>
        <translation>ZAV:Customize Keys</translation>
    </message>
</context>
<context>
    <name>CEnvKeyMTrk</name>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>対になるキーに、逆の機能を同時に割当てる</source>
        <translation>Give the paired key the opposite function</translation>
    </message>
</context>
<context>
    <name>CEventPreviewWnd</name>
    <message>
        <source>MTrk[%1]: 表示のみ</source>
        <translation>MTrk[%1]: view only</translation>
    </message>
</context>
<context>
    <name>CExpandDlg</name>
    <message>
        <source>ZAV:拡大/縮小</source>
        <translation>ZAV:Expand/Compress</translation>
    </message>
    <message>
        <source>閾値</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>上方 (%)</source>
        <translation>Above (%)</translation>
    </message>
    <message>
        <source>下方 (%)</source>
        <translation>Below (%)</translation>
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
    <name>CFilterDlg</name>
    <message>
        <source>その他(&amp;4)</source>
        <translation>Other(&amp;4)</translation>
    </message>
    <message>
        <source>ZAV:MTrk表示設定</source>
        <translation>ZAV:MTrk Display Filter</translation>
    </message>
    <message>
        <source>全て設定(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>全て解除(&amp;R)</source>
        <translation>Clea&amp;r All</translation>
    </message>
</context>
<context>
    <name>CFontDlg</name>
    <message>
        <source>フォント</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>AaBbYyZz 0123 あぁアァ亜</source>
        <translation>AaBbYyZz 0123 あぁアァ亜</translation>
    </message>
    <message>
        <source>フォント名(&amp;F):</source>
        <translation>&amp;Font:</translation>
    </message>
    <message>
        <source>スタイル(&amp;Y):</source>
        <translation>St&amp;yle:</translation>
    </message>
    <message>
        <source>サイズ(&amp;S):</source>
        <translation>&amp;Size:</translation>
    </message>
</context>
<context>
    <name>CGlissandoDlg</name>
    <message>
        <source>発音時を終了時に合わせる</source>
        <translation>Note-on at the end time</translation>
    </message>
    <message>
        <source>消音時を終了時に合わせる</source>
        <translation>Note-off at the end time</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>End</translation>
    </message>
    <message>
        <source>最後のNOTEの配置</source>
        <translation>Last note placement</translation>
    </message>
    <message>
        <source>調号</source>
        <translation>Key signature</translation>
    </message>
    <message>
        <source>全ての半音を使用</source>
        <translation>Use every semitone</translation>
    </message>
    <message>
        <source>既存のNOTEを削除する</source>
        <translation>Delete existing notes</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>開始と終了の時間は 小節/拍/Tick で指定してください。</source>
        <translation>Give the start and end times as measure/beat/tick.</translation>
    </message>
</context>
<context>
    <name>CJackBackend</name>
    <message>
        <source>JACK を使えません</source>
        <translation>JACK cannot be used</translation>
    </message>
    <message>
        <source>デバイスが見つかりません</source>
        <translation>device not found</translation>
    </message>
</context>
<context>
    <name>CJackClient</name>
    <message>
        <source>JACK を使えません</source>
        <translation>JACK cannot be used</translation>
    </message>
    <message>
        <source>JACK を使えません (クライアントを開始できません)</source>
        <translation>JACK cannot be used (cannot start the client)</translation>
    </message>
    <message>
        <source>ポートを開けません</source>
        <translation>cannot open the port</translation>
    </message>
    <message>
        <source>ポートを開けません (接続できません)</source>
        <translation>cannot open the port (cannot connect)</translation>
    </message>
    <message>
        <source>音声を出力できません (JACK のポートを作れません)</source>
        <translation>No audio output (cannot make the JACK ports)</translation>
    </message>
    <message>
        <source>JACK サーバーが止まりました</source>
        <translation>the JACK server stopped</translation>
    </message>
    <message>
        <source>JACK: 送信待ちのメッセージが多すぎます</source>
        <translation>JACK: too many messages waiting to be sent</translation>
    </message>
</context>
<context>
    <name>CMTrkWnd</name>
    <message>
        <source>ZAV:EVENT編集</source>
        <translation>ZAV:Edit Event</translation>
    </message>
    <message>
        <source>トラックのデータを読み込めません。
このトラックは表示も編集もできません。</source>
        <translation>The track&apos;s data cannot be read.
This track can be neither shown nor edited.</translation>
    </message>
    <message>
        <source>トラックのデータを一時ファイルに書き込めません。
変更はメモリーに残してあります。</source>
        <translation>The track&apos;s data cannot be written to its temporary file.
The changes are kept in memory.</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo	Ctrl+Y</translation>
    </message>
    <message>
        <source>
データを修正しますか?</source>
        <translation>
Correct the data?</translation>
    </message>
    <message>
        <source>入力したデータに誤りがありました</source>
        <translation>The data entered is invalid</translation>
    </message>
    <message>
        <source>コメントにSMFのテキストに使えない文字があります。
SysExは挿入しませんでした。</source>
        <translation>The comment has characters an SMF text cannot hold.
The SysEx was not inserted.</translation>
    </message>
    <message>
        <source>ピアノロール(&amp;R)</source>
        <translation>&amp;Piano Roll</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>ﾌｧｲﾙ(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)	Ctrl+N</source>
        <translation>&amp;New	Ctrl+N</translation>
    </message>
    <message>
        <source>開く(&amp;O)...	Ctrl+O</source>
        <translation>&amp;Open...	Ctrl+O</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)	Ctrl+S</source>
        <translation>&amp;Save	Ctrl+S</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>SMFのプロパティ...(&amp;R)</source>
        <translation>SMF P&amp;roperties...</translation>
    </message>
    <message>
        <source>最新のﾌｧｲﾙ</source>
        <translation>Recent File</translation>
    </message>
    <message>
        <source>ｱﾌﾟﾘｹｰｼｮﾝの終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>ﾄﾗｯｸ(&amp;T)</source>
        <translation>&amp;Track</translation>
    </message>
    <message>
        <source>ﾄﾗｯｸのﾌﾟﾛﾊﾟﾃｨ(&amp;P)...</source>
        <translation>Track &amp;Properties...</translation>
    </message>
    <message>
        <source>ﾄﾗｯｸの編集(&amp;E)...</source>
        <translation>&amp;Edit Track...</translation>
    </message>
    <message>
        <source>ﾄﾗｯｸの追加(&amp;A)</source>
        <translation>&amp;Add Track</translation>
    </message>
    <message>
        <source>ﾄﾗｯｸの削除(&amp;D)</source>
        <translation>&amp;Delete Track</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo	Ctrl+Y</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)	Ctrl+X</source>
        <translation>Cu&amp;t	Ctrl+X</translation>
    </message>
    <message>
        <source>ｺﾋﾟｰ(&amp;C)	Ctrl+C</source>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)	Ctrl+V</source>
        <translation>&amp;Paste	Ctrl+V</translation>
    </message>
    <message>
        <source>混合(&amp;M)	Ctrl+M</source>
        <translation>&amp;Mix	Ctrl+M</translation>
    </message>
    <message>
        <source>削除(&amp;L)	Del</source>
        <translation>De&amp;lete	Del</translation>
    </message>
    <message>
        <source>音量修正</source>
        <translation>Velocity</translation>
    </message>
    <message>
        <source>音階修正</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>CTRL修正</source>
        <translation>Controller</translation>
    </message>
    <message>
        <source>拡大/縮小</source>
        <translation>Expand/Compress</translation>
    </message>
    <message>
        <source>音長調節</source>
        <translation>Note Length</translation>
    </message>
    <message>
        <source>CTRL一括挿入</source>
        <translation>Insert CTRL Run</translation>
    </message>
    <message>
        <source>BEND一括挿入</source>
        <translation>Insert Bend Run</translation>
    </message>
    <message>
        <source>小節挿入</source>
        <translation>Insert Measures</translation>
    </message>
    <message>
        <source>小節削除</source>
        <translation>Delete Measures</translation>
    </message>
    <message>
        <source>グリッサンド生成</source>
        <translation>Glissando</translation>
    </message>
    <message>
        <source>演奏(&amp;P)</source>
        <translation>&amp;Play</translation>
    </message>
    <message>
        <source>MIDI演奏</source>
        <translation>MIDI Play</translation>
    </message>
    <message>
        <source>MIDI中断</source>
        <translation>MIDI Stop</translation>
    </message>
    <message>
        <source>MIDI初期化</source>
        <translation>MIDI Reset</translation>
    </message>
    <message>
        <source>MIDI録音</source>
        <translation>MIDI Record</translation>
    </message>
    <message>
        <source>設定(&amp;D)</source>
        <translation>Setting&amp;s</translation>
    </message>
    <message>
        <source>フォント(&amp;F)</source>
        <translation>&amp;Font</translation>
    </message>
    <message>
        <source>キー カスタマイズ(&amp;K)</source>
        <translation>Customize &amp;Keys</translation>
    </message>
    <message>
        <source>色設定(&amp;C)</source>
        <translation>&amp;Colors</translation>
    </message>
    <message>
        <source>ログ出力(&amp;L)</source>
        <translation>Write &amp;Log</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>次のウィンドウ(&amp;N)	Home</source>
        <translation>&amp;Next Window	Home</translation>
    </message>
    <message>
        <source>前のウィンドウ(&amp;P)	End</source>
        <translation>&amp;Previous Window	End</translation>
    </message>
    <message>
        <source>ﾂｰﾙ ﾊﾞｰ(&amp;T)</source>
        <translation>&amp;Toolbar</translation>
    </message>
    <message>
        <source>Midi接続ﾊﾞｰ(&amp;M)</source>
        <translation>&amp;MIDI Bar</translation>
    </message>
    <message>
        <source>ｽﾃｰﾀｽ ﾊﾞｰ(&amp;S)</source>
        <translation>&amp;Status Bar</translation>
    </message>
    <message>
        <source>矩形編集(&amp;E)</source>
        <translation>R&amp;ectangle Edit</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報(ZAV) (&amp;A)...</source>
        <translation>&amp;About ZAV...</translation>
    </message>
    <message>
        <source>上書</source>
        <translation>OVR</translation>
    </message>
    <message>
        <source>ｶﾅ</source>
        <translation>KANA</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>ﾂｰﾙ ﾊﾞｰ</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>Midi接続ﾊﾞｰ</source>
        <translation>MIDI Bar</translation>
    </message>
    <message>
        <source>MIDI I/F(&amp;M)</source>
        <translation>&amp;MIDI I/F</translation>
    </message>
    <message>
        <source>ZAV Synth(&amp;Z)</source>
        <translation>&amp;ZAV Synth</translation>
    </message>
    <message>
        <source>ピアノロール(&amp;R)...	Ctrl+R</source>
        <translation>Piano &amp;Roll...	Ctrl+R</translation>
    </message>
    <message>
        <source>自動保存(&amp;A)...</source>
        <translation>&amp;Autosave...</translation>
    </message>
    <message>
        <source>文字コード(&amp;E)</source>
        <translation>Text &amp;Encoding</translation>
    </message>
    <message>
        <source>クオンタイズ</source>
        <translation>Quantize</translation>
    </message>
    <message>
        <source>リアルタイム録音	Ctrl+Shift+R</source>
        <translation>Real-time Record	Ctrl+Shift+R</translation>
    </message>
    <message>
        <source>メトロノーム</source>
        <translation>Metronome</translation>
    </message>
    <message>
        <source>録音設定...</source>
        <translation>Record Settings...</translation>
    </message>
</context>
<context>
    <name>CMeasureInsDlg</name>
    <message>
        <source>ZAV:小節挿入</source>
        <translation>ZAV:Insert Measures</translation>
    </message>
    <message>
        <source>挿入位置</source>
        <translation>Insert at</translation>
    </message>
    <message>
        <source>小節数</source>
        <translation>Measures</translation>
    </message>
    <message>
        <source>拍子</source>
        <translation>Time signature</translation>
    </message>
</context>
<context>
    <name>CMidiController</name>
    <message>
        <source>「%1」</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>

MIDI 出力デバイス%1が見つかりません。</source>
        <translation>

MIDI output device %1 not found.</translation>
    </message>
    <message>
        <source>

%1 を開けません。</source>
        <translation>

%1 cannot be opened.</translation>
    </message>
    <message>
        <source>

%1 を開けません: %2</source>
        <translation>

%1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>MIDI 出力デバイス「%1」が見つからないため、演奏を中断しました</source>
        <translation>Playback stopped: MIDI output device &quot;%1&quot; is gone</translation>
    </message>
    <message>
        <source>MIDI 入力デバイス「%1」が見つからないため、入力を閉じました</source>
        <translation>Input closed: MIDI input device &quot;%1&quot; is gone</translation>
    </message>
    <message>
        <source>MIDI Thru デバイス「%1」が見つからないため、Thru を止めました</source>
        <translation>Thru stopped: MIDI Thru device &quot;%1&quot; is gone</translation>
    </message>
    <message>
        <source>有効な MIDI 出力デバイスが設定されていません</source>
        <translation>No usable MIDI output device is set</translation>
    </message>
    <message>
        <source>ZAV:MIDI演奏</source>
        <translation>ZAV:MIDI Play</translation>
    </message>
    <message>
        <source>MIDI 入力デバイスが使用できません</source>
        <translation>The MIDI input device cannot be used</translation>
    </message>
    <message>
        <source>ZAV:MIDI録音</source>
        <translation>ZAV:MIDI Record</translation>
    </message>
    <message>
        <source>演奏中に JACK の音切れ (xrun) が %1 回ありました</source>
        <translation>JACK dropouts (xruns) during playback: %1</translation>
    </message>
    <message>
        <source>MIDI 入力デバイス「%1」が見つからないため、録音を止めました。それまでの演奏は取り込みます</source>
        <translation>Recording stopped: MIDI input device &quot;%1&quot; is gone. What was played until then is kept</translation>
    </message>
    <message>
        <source>ZAV:リアルタイム録音</source>
        <translation>ZAV:Real-time Record</translation>
    </message>
</context>
<context>
    <name>CMidiIfDlg</name>
    <message>
        <source>MIDI I/F 設定</source>
        <translation>MIDI I/F Settings</translation>
    </message>
    <message>
        <source>録音</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>情報...</source>
        <translation>Info...</translation>
    </message>
    <message>
        <source>最新表示</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>入力</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Playback</translation>
    </message>
    <message>
        <source>デバイス</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>更新...</source>
        <translation>Change...</translation>
    </message>
    <message>
        <source>追加...</source>
        <translation>Add...</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>COutDeviceDlg</name>
    <message>
        <source>出力デバイス変更</source>
        <translation>Output Device</translation>
    </message>
    <message>
        <source>情報...</source>
        <translation>Info...</translation>
    </message>
    <message>
        <source>最新表示</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>デバイス</source>
        <translation>Device</translation>
    </message>
</context>
<context>
    <name>CPianoRollWnd</name>
    <message>
        <source>トラックのデータを読み込めません。
このトラックは表示も編集もできません。</source>
        <translation>The track&apos;s data cannot be read.
This track can be neither shown nor edited.</translation>
    </message>
    <message>
        <source>トラックのデータを一時ファイルに書き込めません。
変更はメモリーに残してあります。</source>
        <translation>The track&apos;s data cannot be written to its temporary file.
The changes are kept in memory.</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo	Ctrl+Y</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)	Ctrl+X</source>
        <translation>Cu&amp;t	Ctrl+X</translation>
    </message>
    <message>
        <source>コピー(&amp;C)	Ctrl+C</source>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>再生位置に貼り付け(&amp;P)	Ctrl+V</source>
        <translation>&amp;Paste at Playback Position	Ctrl+V</translation>
    </message>
    <message>
        <source>複製(&amp;D)	Ctrl+D</source>
        <translation>&amp;Duplicate	Ctrl+D</translation>
    </message>
    <message>
        <source>削除(&amp;L)	Del</source>
        <translation>De&amp;lete	Del</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)	Ctrl+A</source>
        <translation>Select &amp;All	Ctrl+A</translation>
    </message>
    <message>
        <source>選択の解除(&amp;N)	Esc</source>
        <translation>Select &amp;None	Esc</translation>
    </message>
    <message>
        <source>次の音符を選択	Tab</source>
        <translation>Select Next Note	Tab</translation>
    </message>
    <message>
        <source>前の音符を選択	Shift+Tab</source>
        <translation>Select Previous Note	Shift+Tab</translation>
    </message>
    <message>
        <source>閉じる(&amp;X)	Break</source>
        <translation>Clo&amp;se	Break</translation>
    </message>
    <message>
        <source>音符(&amp;N)</source>
        <translation>&amp;Note</translation>
    </message>
    <message>
        <source>カーソル位置に音符を入力(&amp;I)	Enter</source>
        <translation>&amp;Insert Note at Cursor	Enter</translation>
    </message>
    <message>
        <source>左へ(グリッド)	Left</source>
        <translation>Left (One Grid Step)	Left</translation>
    </message>
    <message>
        <source>右へ(グリッド)	Right</source>
        <translation>Right (One Grid Step)	Right</translation>
    </message>
    <message>
        <source>半音上へ	Up</source>
        <translation>Up a Semitone	Up</translation>
    </message>
    <message>
        <source>半音下へ	Down</source>
        <translation>Down a Semitone	Down</translation>
    </message>
    <message>
        <source>1オクターブ上へ	Shift+Up</source>
        <translation>Up an Octave	Shift+Up</translation>
    </message>
    <message>
        <source>1オクターブ下へ	Shift+Down</source>
        <translation>Down an Octave	Shift+Down</translation>
    </message>
    <message>
        <source>長くする	Alt+Right</source>
        <translation>Lengthen	Alt+Right</translation>
    </message>
    <message>
        <source>短くする	Alt+Left</source>
        <translation>Shorten	Alt+Left</translation>
    </message>
    <message>
        <source>始まりを早める	Alt+Shift+Left</source>
        <translation>Start Earlier	Alt+Shift+Left</translation>
    </message>
    <message>
        <source>始まりを遅らせる	Alt+Shift+Right</source>
        <translation>Start Later	Alt+Shift+Right</translation>
    </message>
    <message>
        <source>ベロシティ +8	Ctrl+Up</source>
        <translation>Velocity +8	Ctrl+Up</translation>
    </message>
    <message>
        <source>ベロシティ -8	Ctrl+Down</source>
        <translation>Velocity -8	Ctrl+Down</translation>
    </message>
    <message>
        <source>ベロシティ +1	Ctrl+Shift+Up</source>
        <translation>Velocity +1	Ctrl+Shift+Up</translation>
    </message>
    <message>
        <source>ベロシティ -1	Ctrl+Shift+Down</source>
        <translation>Velocity -1	Ctrl+Shift+Down</translation>
    </message>
    <message>
        <source>ツール(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>選択(&amp;S)	1</source>
        <translation>&amp;Select	1</translation>
    </message>
    <message>
        <source>鉛筆(&amp;P)	2</source>
        <translation>&amp;Pencil	2</translation>
    </message>
    <message>
        <source>消しゴム(&amp;E)	3</source>
        <translation>&amp;Eraser	3</translation>
    </message>
    <message>
        <source>カーソル位置のコントロール値を上げる	Alt+Up</source>
        <translation>Raise Lane Value at Cursor	Alt+Up</translation>
    </message>
    <message>
        <source>カーソル位置のコントロール値を下げる	Alt+Down</source>
        <translation>Lower Lane Value at Cursor	Alt+Down</translation>
    </message>
    <message>
        <source>カーソル位置のコントロールを消す	Alt+Del</source>
        <translation>Delete Lane Event at Cursor	Alt+Del</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>横に拡大	Ctrl++</source>
        <translation>Zoom In Horizontally	Ctrl++</translation>
    </message>
    <message>
        <source>横に縮小	Ctrl+-</source>
        <translation>Zoom Out Horizontally	Ctrl+-</translation>
    </message>
    <message>
        <source>縦に拡大	Alt++</source>
        <translation>Zoom In Vertically	Alt++</translation>
    </message>
    <message>
        <source>縦に縮小	Alt+-</source>
        <translation>Zoom Out Vertically	Alt+-</translation>
    </message>
    <message>
        <source>曲全体(&amp;W)	Ctrl+0</source>
        <translation>&amp;Whole Song	Ctrl+0</translation>
    </message>
    <message>
        <source>グリッドを細かく	]</source>
        <translation>Finer Grid	]</translation>
    </message>
    <message>
        <source>グリッドを粗く	[</source>
        <translation>Coarser Grid	[</translation>
    </message>
    <message>
        <source>他のトラックの音符(&amp;O)	O</source>
        <translation>Notes of &amp;Other Tracks	O</translation>
    </message>
    <message>
        <source>再生位置に追従(&amp;F)	F</source>
        <translation>&amp;Follow Playback	F</translation>
    </message>
    <message>
        <source>レーン(&amp;L)	L</source>
        <translation>&amp;Lane	L</translation>
    </message>
    <message>
        <source>ピアノロール</source>
        <translation>Piano Roll</translation>
    </message>
    <message>
        <source>選択</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>鉛筆</source>
        <translation>Pencil</translation>
    </message>
    <message>
        <source>消しゴム</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <source> グリッド </source>
        <translation> Grid </translation>
    </message>
    <message>
        <source>なし</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>横+</source>
        <translation>H+</translation>
    </message>
    <message>
        <source>横-</source>
        <translation>H-</translation>
    </message>
    <message>
        <source>縦+</source>
        <translation>V+</translation>
    </message>
    <message>
        <source>縦-</source>
        <translation>V-</translation>
    </message>
    <message>
        <source>全体</source>
        <translation>Whole</translation>
    </message>
    <message>
        <source>他トラック</source>
        <translation>Others</translation>
    </message>
    <message>
        <source>追従</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source> コントロール </source>
        <translation> Lane </translation>
    </message>
    <message>
        <source>テンポ</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>ピッチベンド</source>
        <translation>Pitch Bend</translation>
    </message>
    <message>
        <source>チャンネルプレッシャー</source>
        <translation>Channel Pressure</translation>
    </message>
    <message>
        <source>同じ高さの音符が鳴っている所には置けません（同じ時刻に始まる音符も置けません）</source>
        <translation>A note cannot go where a note of the same pitch is sounding (nor start together with one)</translation>
    </message>
    <message>
        <source>曲の範囲（時間 0〜4294967295、ノート番号 0〜127）を超えるため、できません</source>
        <translation>Not possible: it would leave the song&apos;s range (time 0–4294967295, note 0–127)</translation>
    </message>
    <message numerus="yes">
        <source>同じ高さの次の音符に重なるため、%n 個の音符を短くしました</source>
        <translation>
            <numerusform>Shortened %n note that overlapped the next note of the same pitch</numerusform>
            <numerusform>Shortened %n notes that overlapped the next note of the same pitch</numerusform>
        </translation>
    </message>
    <message>
        <source>ベロシティ</source>
        <translation>Velocity</translation>
    </message>
    <message>
        <source>音符の入力</source>
        <translation>Insert Note</translation>
    </message>
    <message>
        <source>音符の複製</source>
        <translation>Duplicate Notes</translation>
    </message>
    <message>
        <source>音符の移動</source>
        <translation>Move Notes</translation>
    </message>
    <message>
        <source>音の長さの変更</source>
        <translation>Change Note Length</translation>
    </message>
    <message>
        <source>ベロシティの変更</source>
        <translation>Change Velocity</translation>
    </message>
    <message>
        <source>コントロールの入力</source>
        <translation>Enter Lane Values</translation>
    </message>
    <message>
        <source>消すコントロールがありません</source>
        <translation>There are no lane events to delete</translation>
    </message>
    <message>
        <source>コントロールの削除</source>
        <translation>Delete Lane Events</translation>
    </message>
    <message>
        <source>音符の削除</source>
        <translation>Delete Notes</translation>
    </message>
    <message>
        <source>ベロシティ %1</source>
        <translation>Velocity %1</translation>
    </message>
    <message>
        <source>音符が選ばれていません</source>
        <translation>No notes are selected</translation>
    </message>
    <message>
        <source>コピーした音符がありません</source>
        <translation>No notes have been copied</translation>
    </message>
    <message numerus="yes">
        <source>%n 個の音符を選びました</source>
        <translation>
            <numerusform>Selected %n note</numerusform>
            <numerusform>Selected %n notes</numerusform>
        </translation>
    </message>
    <message>
        <source>後に音符はありません</source>
        <translation>There are no more notes after this one</translation>
    </message>
    <message>
        <source>前に音符はありません</source>
        <translation>There are no more notes before this one</translation>
    </message>
    <message numerus="yes">
        <source>%n 個の音符をコピーしました</source>
        <translation>
            <numerusform>Copied %n note</numerusform>
            <numerusform>Copied %n notes</numerusform>
        </translation>
    </message>
    <message>
        <source>音符の切り取り</source>
        <translation>Cut Notes</translation>
    </message>
    <message>
        <source>音符の貼り付け</source>
        <translation>Paste Notes</translation>
    </message>
    <message>
        <source>これ以上短くできません</source>
        <translation>Cannot be made any shorter</translation>
    </message>
    <message>
        <source>ベロシティはこれ以上上げられません</source>
        <translation>The velocity cannot go any higher</translation>
    </message>
    <message>
        <source>ベロシティはこれ以上下げられません</source>
        <translation>The velocity cannot go any lower</translation>
    </message>
    <message>
        <source>カーソル位置に消すコントロールがありません</source>
        <translation>There is no lane event at the cursor to delete</translation>
    </message>
    <message>
        <source>クオンタイズ(&amp;Q)</source>
        <translation>&amp;Quantize</translation>
    </message>
</context>
<context>
    <name>CPlayer</name>
    <message>
        <source>デバイスが見つかりません: </source>
        <translation>Device not found: </translation>
    </message>
</context>
<context>
    <name>CProgressDlg</name>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CQuantizeDlg</name>
    <message>
        <source>ZAV:クオンタイズ</source>
        <translation>ZAV:Quantize</translation>
    </message>
    <message>
        <source>3連符</source>
        <translation>Triplets</translation>
    </message>
    <message>
        <source>開始位置</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>開始位置と長さ</source>
        <translation>Start and length</translation>
    </message>
    <message>
        <source>長さのみ</source>
        <translation>Length only</translation>
    </message>
    <message>
        <source>グリッド</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>強さ (%)</source>
        <translation>Strength (%)</translation>
    </message>
    <message>
        <source>スウィング (%)</source>
        <translation>Swing (%)</translation>
    </message>
    <message>
        <source>対象</source>
        <translation>Adjust</translation>
    </message>
    <message>
        <source>適用範囲 (±%)</source>
        <translation>Window (±%)</translation>
    </message>
    <message>
        <source>クオンタイズするノートを選択してください</source>
        <translation>Select the notes to quantize</translation>
    </message>
</context>
<context>
    <name>CRecordSettingsDlg</name>
    <message>
        <source>ZAV:録音設定</source>
        <translation>ZAV:Record Settings</translation>
    </message>
    <message>
        <source>現在のトラック</source>
        <translation>Current track</translation>
    </message>
    <message>
        <source>新しいトラック</source>
        <translation>New track</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>置換</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source> 小節</source>
        <translation> measure(s)</translation>
    </message>
    <message>
        <source>すべて</source>
        <translation>All</translation>
    </message>
    <message>
        <source>ZAV Synth (既定)</source>
        <translation>ZAV Synth (default)</translation>
    </message>
    <message>
        <source>%1 (未接続)</source>
        <translation>%1 (not connected)</translation>
    </message>
    <message>
        <source>通常の演奏中も鳴らす</source>
        <translation>Also click during playback</translation>
    </message>
    <message>
        <source>録音</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>録音先</source>
        <translation>Record to</translation>
    </message>
    <message>
        <source>方法</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>カウントイン</source>
        <translation>Count-in</translation>
    </message>
    <message>
        <source>入力チャンネル</source>
        <translation>Input channel</translation>
    </message>
    <message>
        <source>メトロノーム</source>
        <translation>Metronome</translation>
    </message>
    <message>
        <source>出力</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>チャンネル</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>強拍のノート</source>
        <translation>Downbeat note</translation>
    </message>
    <message>
        <source>強拍のベロシティ</source>
        <translation>Downbeat velocity</translation>
    </message>
    <message>
        <source>弱拍のノート</source>
        <translation>Beat note</translation>
    </message>
    <message>
        <source>弱拍のベロシティ</source>
        <translation>Beat velocity</translation>
    </message>
</context>
<context>
    <name>CRecoveryStore</name>
    <message>
        <source>他のユーザー (uid %1) の復元ファイルです</source>
        <translation>The recovery file belongs to another user (uid %1)</translation>
    </message>
    <message>
        <source>%1 を作れません: %2</source>
        <translation>Cannot create %1: %2</translation>
    </message>
    <message>
        <source>%1 にロック ファイルを作れません</source>
        <translation>Cannot create a lock file in %1</translation>
    </message>
    <message>
        <source>復元フォルダを使えません</source>
        <translation>The recovery folder cannot be used</translation>
    </message>
    <message>
        <source>記録 %1 を読めません: %2</source>
        <translation>Cannot read the record %1: %2</translation>
    </message>
</context>
<context>
    <name>CRectPalette</name>
    <message>
        <source>ZAV:矩形編集</source>
        <translation>ZAV:Rectangle Edit</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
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
    <name>CRunInsertDlg</name>
    <message>
        <source>ZAV:PITCH BEND 一括挿入</source>
        <translation>ZAV:Insert Pitch Bend Run</translation>
    </message>
    <message>
        <source>ZAV:CTRL一括挿入</source>
        <translation>ZAV:Insert CTRL Run</translation>
    </message>
    <message>
        <source>直値指定</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>％指定</source>
        <translation>Percent</translation>
    </message>
    <message>
        <source>(-8192～8191)</source>
        <translation>(-8192 to 8191)</translation>
    </message>
    <message>
        <source>入力方法</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>全て同値</source>
        <translation>Constant</translation>
    </message>
    <message>
        <source>フェード</source>
        <translation>Fade</translation>
    </message>
    <message>
        <source>ランダム</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>設定方法</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>値</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Step毎</source>
        <translation>per step</translation>
    </message>
    <message>
        <source>時分割</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>％(-100～100)</source>
        <translation>% (-100 to 100)</translation>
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
    <name>CSmfLoadLog</name>
    <message>
        <source>作業ファイルに書けません: </source>
        <translation>Cannot write the work file: </translation>
    </message>
    <message>
        <source>作業ファイルを読めません: </source>
        <translation>Cannot read the work file: </translation>
    </message>
</context>
<context>
    <name>CSmfPropDlg</name>
    <message>
        <source>ZAV:SMFのプロパティ</source>
        <translation>ZAV:SMF Properties</translation>
    </message>
    <message>
        <source>ZAV:MIDIファイルのプロパティ</source>
        <translation>ZAV:MIDI File Properties</translation>
    </message>
    <message>
        <source>フォーマット</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>ZAV 固有の情報を保存する(&amp;M)</source>
        <translation>Save ZAV&apos;s own infor&amp;mation</translation>
    </message>
    <message>
        <source>分解能(&amp;D)</source>
        <translation>Resol&amp;ution</translation>
    </message>
    <message>
        <source>題名(&amp;T)</source>
        <translation>&amp;Title</translation>
    </message>
    <message>
        <source>著作権(&amp;C)</source>
        <translation>&amp;Copyright</translation>
    </message>
    <message>
        <source>%1にSMFのテキストに使えない文字があります。</source>
        <translation>%1 has characters an SMF text cannot hold.</translation>
    </message>
    <message>
        <source>%1は半角%2文字以内で入力してください。</source>
        <translation>%1 may be at most %2 half-width characters long.</translation>
    </message>
    <message>
        <source>題名</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>分解能の指定に誤りがあります</source>
        <translation>The resolution is invalid</translation>
    </message>
    <message>
        <source>分解能に数字以外の文字が入力されています</source>
        <translation>The resolution may contain digits only</translation>
    </message>
    <message>
        <source>分解能の変更は各EVENTのTimeStampに反映されません
新規作成時以外は分解能を変更しないでください
この設定はファイルの属性としてのみ保存されます
続けますか？</source>
        <translation>Changing the resolution does not change the time stamps of the events
Change it only for a new song
It is saved as an attribute of the file only
Continue?</translation>
    </message>
    <message>
        <source>ZAV は フォーマット２のSMFをサポートしません
この設定はファイルの属性としてのみ保存されます
続けますか？</source>
        <translation>ZAV does not support format 2 SMFs
It is saved as an attribute of the file only
Continue?</translation>
    </message>
    <message>
        <source>題名、トラック名、歌詞などのテキストの文字コード。
表示と入力にだけ使い、ファイルのバイトは変わりません。</source>
        <translation>The encoding of texts such as the title, track names and lyrics.
It is used to show and enter them; the bytes in the file do not change.</translation>
    </message>
    <message>
        <source>文字コード(&amp;E)</source>
        <translation>Text &amp;encoding</translation>
    </message>
    <message>
        <source>%1はUTF-8で%2バイト以内で入力してください。</source>
        <translation>%1 may be at most %2 bytes long in UTF-8.</translation>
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
    <name>CSteadyPlayClock</name>
    <message>
        <source>演奏スレッドは通常の優先度で動いています (リアルタイム優先度を使えません)</source>
        <translation>Playback runs at normal priority (real-time priority is not available)</translation>
    </message>
    <message>
        <source>演奏スレッドはリアルタイム優先度 (%1 %2) で動いています</source>
        <translation>Playback runs at real-time priority (%1 %2)</translation>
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
    <name>CSynthDlg</name>
    <message>
        <source>ZAV Synth 設定</source>
        <translation>ZAV Synth Settings</translation>
    </message>
    <message>
        <source>空欄: 既定の SoundFont</source>
        <translation>Empty: the default SoundFont</translation>
    </message>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>既定の SoundFont が見つかりません</source>
        <translation>No default SoundFont found</translation>
    </message>
    <message>
        <source>既定: %1</source>
        <translation>Default: %1</translation>
    </message>
    <message>
        <source>既定: %1 %</source>
        <translation>Default: %1 %</translation>
    </message>
    <message>
        <source>リバーブ</source>
        <translation>Reverb</translation>
    </message>
    <message>
        <source>コーラス</source>
        <translation>Chorus</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>%1 (この環境にはありません)</source>
        <translation>%1 (not available here)</translation>
    </message>
    <message>
        <source> フレーム</source>
        <translation> frames</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>エフェクト</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>オーディオ ドライバ</source>
        <translation>Audio driver</translation>
    </message>
    <message>
        <source>周期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>SoundFont の選択</source>
        <translation>Choose a SoundFont</translation>
    </message>
    <message>
        <source>SoundFont (*.sf2 *.sf3);;すべてのﾌｧｲﾙ (*)</source>
        <translation>SoundFont (*.sf2 *.sf3);;All files (*)</translation>
    </message>
    <message>
        <source>%1

SoundFont のファイル (.sf2、.sf3) を指定するか、空欄にして既定の SoundFont を使ってください。</source>
        <translation>%1

Choose a SoundFont file (.sf2, .sf3), or leave the field empty for the default SoundFont.</translation>
    </message>
    <message>
        <source>ZAV:ZAV Synth 設定</source>
        <translation>ZAV:ZAV Synth Settings</translation>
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
    <name>CSysExDlg</name>
    <message>
        <source>SysEx登録画面</source>
        <translation>SysEx Templates</translation>
    </message>
    <message>
        <source>コメント</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>テンプレート</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>↓登録</source>
        <translation>↓Store</translation>
    </message>
    <message>
        <source>↑選択</source>
        <translation>↑Pick</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>コメントあり</source>
        <translation>With comment</translation>
    </message>
    <message>
        <source>コメントなし</source>
        <translation>No comment</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>CTake</name>
    <message>
        <source>: 録音データを読めません</source>
        <translation>: cannot read the recorded data</translation>
    </message>
</context>
<context>
    <name>CTextEncodingDlg</name>
    <message>
        <source>ファイルを開くときのテキストの文字コード</source>
        <translation>Text encoding of the files you open</translation>
    </message>
    <message>
        <source>自動判定(&amp;A)</source>
        <translation>&amp;Automatic detection</translation>
    </message>
    <message>
        <source>自動判定: すべてのテキストが UTF-8 として正しく、ASCII 以外の文字を
含めば UTF-8、Shift_JIS として正しければ Shift_JIS、どちらでもなければ
Latin-1 として読みます。
次に開くファイルと新規作成から有効です。開いている曲の文字コードは
[SMFのプロパティ] で変えられます。ファイルのバイトは変わりません。</source>
        <translation>Automatic detection reads the texts as UTF-8 when they are all valid UTF-8
and some character is not ASCII, else as Shift_JIS when they are valid
Shift_JIS, else as Latin-1.
The choice applies to the next file you open and to new songs. Change the
open song&apos;s encoding in [SMF Properties]. The bytes in a file never change.</translation>
    </message>
    <message>
        <source>ZAV:文字コード</source>
        <translation>ZAV:Text Encoding</translation>
    </message>
</context>
<context>
    <name>CTimeSigWnd</name>
    <message>
        <source>拍子設定</source>
        <translation>Time Signatures</translation>
    </message>
</context>
<context>
    <name>CToolDlg</name>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>%1: 範囲の中で変わるイベントはありませんでした</source>
        <translation>%1: no event in the range changed</translation>
    </message>
    <message>
        <source>%1: 範囲に曲のトラックがないため、実行できません</source>
        <translation>%1: the range holds no track of the song</translation>
    </message>
    <message>
        <source>実行</source>
        <translation>Run</translation>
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
    <name>CValueModifyDlg</name>
    <message>
        <source>ZAV:一括設定</source>
        <translation>ZAV:Modify Values</translation>
    </message>
    <message>
        <source>全体シフト</source>
        <translation>Shift</translation>
    </message>
    <message>
        <source>特定値修正</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>フェード</source>
        <translation>Fade</translation>
    </message>
    <message>
        <source>ランダム</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>処理内容</source>
        <translation>Operation</translation>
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
    <name>CZAVApp</name>
    <message>
        <source>翻訳ファイル zav_en.qm が見つからないため、日本語で表示します</source>
        <translation>The translation zav_en.qm was not found; showing Japanese</translation>
    </message>
    <message>
        <source>表示言語を設定しました</source>
        <translation>Language set</translation>
    </message>
    <message>
        <source>表示言語は次回の起動から変わります</source>
        <translation>The language changes the next time ZAV starts</translation>
    </message>
    <message>
        <source>作業用の一時フォルダを作れません。
%1</source>
        <translation>Cannot create the temporary work folder.
%1</translation>
    </message>
    <message>
        <source>設定ファイル %1 を読めないため、既定の設定を使います (%2)</source>
        <translation>Cannot read the settings file %1; using the defaults (%2)</translation>
    </message>
    <message>
        <source>環境ファイル %1 を読めないため、既定の設定を使います (%2)</source>
        <translation>Cannot read the environment file %1; using the defaults (%2)</translation>
    </message>
    <message>
        <source>環境ファイル %1 の内容が正しくないため、既定の設定を使います</source>
        <translation>The environment file %1 is invalid; using the defaults</translation>
    </message>
    <message>
        <source>MIDI 出力に %1 を使います</source>
        <translation>Using %1 for MIDI output</translation>
    </message>
    <message>
        <source>%1 に書き込めません</source>
        <translation>Cannot write to %1</translation>
    </message>
    <message>
        <source>%1
ファイルが見つかりません。</source>
        <translation>%1
File not found.</translation>
    </message>
    <message>
        <source>ZAV:開く</source>
        <translation>ZAV:Open</translation>
    </message>
    <message>
        <source>設定を保存できません: %1</source>
        <translation>Cannot save the settings: %1</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>;;すべてのﾌｧｲﾙ (*)</source>
        <translation>;;All files (*)</translation>
    </message>
    <message>
        <source>最新のﾌｧｲﾙ</source>
        <translation>Recent File</translation>
    </message>
    <message>
        <source>フォント名「%1」は保存できません。</source>
        <translation>The font name &quot;%1&quot; cannot be saved.</translation>
    </message>
    <message>
        <source>ZAV:フォント</source>
        <translation>ZAV:Font</translation>
    </message>
    <message>
        <source>演奏の準備をしています...</source>
        <translation>Preparing playback...</translation>
    </message>
    <message>
        <source>

今回は ZAV Synth で演奏しますか？（MIDI I/F の設定は変わりません）</source>
        <translation>

Play through ZAV Synth this time? (The MIDI I/F settings stay as they are.)</translation>
    </message>
    <message>
        <source>%1 小節目から後に演奏するイベントがありません</source>
        <translation>Nothing to play from measure %1 on</translation>
    </message>
    <message>
        <source>ZAV Synth の設定を保存できません。
%1
変更はこの実行の間だけ有効です。</source>
        <translation>Cannot save the ZAV Synth settings.
%1
The changes last only until ZAV is closed.</translation>
    </message>
    <message>
        <source>ZAV Synth の新しい設定は次の演奏から有効になります</source>
        <translation>The new ZAV Synth settings take effect at the next playback</translation>
    </message>
    <message>
        <source>復元した曲を開いたので、%1 は開いていません</source>
        <translation>%1 was not opened, because the recovered song was opened instead</translation>
    </message>
    <message>
        <source>MIDI 出力を開けないため、音を出せません</source>
        <translation>No sound: the MIDI output cannot be opened</translation>
    </message>
    <message>
        <source>復元用のファイルを書けません: %1</source>
        <translation>Cannot write the recovery file: %1</translation>
    </message>
    <message>
        <source>前回 ZAV は異常終了しました。その報告を次のファイルに書きました。
不具合の報告に添えてください。

%1</source>
        <translation>ZAV ended unexpectedly last time. A report was written to the file below.
Please attach it when you report the problem.

%1</translation>
    </message>
    <message>
        <source>ZAV:復元</source>
        <translation>ZAV:Recovery</translation>
    </message>
    <message>
        <source>復元用のファイル %1 は使えません。
%2

ファイルはそのまま残しています (移せません: %3)。</source>
        <translation>The recovery file %1 cannot be used.
%2

The file has been left where it is (it cannot be moved: %3).</translation>
    </message>
    <message>
        <source>復元用のファイルは使えません。
%1

ファイルは %2 に移して残しています。</source>
        <translation>The recovery file cannot be used.
%1

The file has been moved to %2 and kept there.</translation>
    </message>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>前回、保存されていない編集が残っています。復元しますか？

曲: %1
自動保存: %2

「いいえ」で削除、「キャンセル」で次の起動まで残します。</source>
        <translation>Unsaved changes from your last session were found. Recover them?

Song: %1
Autosaved: %2

&quot;No&quot; deletes them; &quot;Cancel&quot; keeps them until the next start.</translation>
    </message>
    <message>
        <source>%1 の保存されていない編集を削除します。元には戻せません。
よろしいですか？</source>
        <translation>The unsaved changes to %1 will be deleted. This cannot be undone.
Are you sure?</translation>
    </message>
    <message>
        <source>読めない復元用のファイルを %1 に移しました</source>
        <translation>Moved the unreadable recovery file to %1</translation>
    </message>
    <message>
        <source>前回の編集を復元しました</source>
        <translation>Recovered your last session&apos;s changes</translation>
    </message>
    <message>
        <source>前回の編集を復元しました。上書き保存すると %1 に書き込みます</source>
        <translation>Recovered your last session&apos;s changes; Save writes them to %1</translation>
    </message>
    <message>
        <source>文字コードの設定を保存できません。
%1
変更はこの実行の間だけ有効です。</source>
        <translation>Cannot save the text encoding setting.
%1
The change lasts only until ZAV is closed.</translation>
    </message>
    <message>
        <source>録音の準備をしています...</source>
        <translation>Preparing to record...</translation>
    </message>
    <message>
        <source>メトロノームの出力「%1」を開けません: %2</source>
        <translation>Cannot open the metronome output &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>録音しています (止めるには リアルタイム録音 または MIDI中断)</source>
        <translation>Recording (Real-time Record or MIDI Stop ends it)</translation>
    </message>
    <message>
        <source>録音されたイベントはありません</source>
        <translation>No events were recorded</translation>
    </message>
    <message>
        <source>リアルタイム録音</source>
        <translation>Real-time Record</translation>
    </message>
    <message>
        <source> (入力が多すぎて %1 個のメッセージを取りこぼしました)</source>
        <translation> (too much input: %1 messages were dropped)</translation>
    </message>
    <message>
        <source> (一時ファイルに書けないのでメモリに置きました: %1)</source>
        <translation> (kept in memory, as the temporary file cannot be written: %1)</translation>
    </message>
    <message numerus="yes">
        <source>トラック %1 に %n 個のイベントを録音しました</source>
        <translation>
            <numerusform>Recorded %n event on track %1</numerusform>
            <numerusform>Recorded %n events on track %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CZAVDoc</name>
    <message>
        <source>Track %1 のデータを読めないので、%2。</source>
        <translation>Cannot read the data of track %1, so %2.</translation>
    </message>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>%1 への変更を保存しますか?</source>
        <translation>Save the changes to %1?</translation>
    </message>
    <message>
        <source>%1 を読み込めません。

%2</source>
        <translation>Cannot read %1.

%2</translation>
    </message>
    <message>
        <source>ZAV:開く</source>
        <translation>ZAV:Open</translation>
    </message>
    <message>
        <source>作業用の一時フォルダを作れません。
%1</source>
        <translation>Cannot create the temporary work folder.
%1</translation>
    </message>
    <message>
        <source>ログ出力</source>
        <translation>Write Log</translation>
    </message>
    <message>
        <source>%1 を読み込んでいます...</source>
        <translation>Reading %1...</translation>
    </message>
    <message>
        <source>ログを書き込めません: %1</source>
        <translation>Cannot write the log: %1</translation>
    </message>
    <message>
        <source>SMFとして読み込めません。</source>
        <translation>Cannot read it as an SMF.</translation>
    </message>
    <message>
        <source> (ほか %1 件)</source>
        <translation> (and %1 more)</translation>
    </message>
    <message>
        <source>%1 を保存できません。

%2</source>
        <translation>Cannot save %1.

%2</translation>
    </message>
    <message>
        <source>ZAV:保存</source>
        <translation>ZAV:Save</translation>
    </message>
    <message>
        <source>%1 を保存しています...</source>
        <translation>Saving %1...</translation>
    </message>
    <message>
        <source>保存を中断しました。</source>
        <translation>Saving was cancelled.</translation>
    </message>
    <message>
        <source>名前を付けて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>拍子の変更</source>
        <translation>Time Signature Change</translation>
    </message>
    <message>
        <source>テキストを保存できません。</source>
        <translation>Cannot store the text.</translation>
    </message>
    <message>
        <source>トラックの設定</source>
        <translation>Track Settings</translation>
    </message>
    <message>
        <source>トラックの移動</source>
        <translation>Track Move</translation>
    </message>
    <message>
        <source>題名</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>トラック名</source>
        <translation>Track name</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>SMFのプロパティ</source>
        <translation>SMF Properties</translation>
    </message>
    <message>
        <source>題名と著作権を保存できません。</source>
        <translation>Cannot store the title and the copyright.</translation>
    </message>
    <message>
        <source>ZAV:SMFのプロパティ</source>
        <translation>ZAV:SMF Properties</translation>
    </message>
    <message>
        <source>小節数が 0 なので、何も挿入しません。</source>
        <translation>The number of measures is 0, so nothing is inserted.</translation>
    </message>
    <message>
        <source>拍子の分子が 0 なので、小節を挿入しません。</source>
        <translation>The time signature&apos;s numerator is 0, so no measures are inserted.</translation>
    </message>
    <message>
        <source>挿入位置か拍子の指定に誤りがあります。</source>
        <translation>The position or the time signature is invalid.</translation>
    </message>
    <message>
        <source>小節を挿入しません</source>
        <translation>No measures inserted</translation>
    </message>
    <message>
        <source>小節挿入</source>
        <translation>Insert Measures</translation>
    </message>
    <message>
        <source>挿入すると曲の最後の Tick (4294967295) を越えるので、小節を挿入しません。</source>
        <translation>Inserting would go past the song&apos;s last tick (4294967295), so no measures are inserted.</translation>
    </message>
    <message>
        <source>トラックのファイルを書けません。変更はメモリーに残っています。</source>
        <translation>Cannot write the track&apos;s file. The changes are kept in memory.</translation>
    </message>
    <message>
        <source>トラック挿入</source>
        <translation>Track Insert</translation>
    </message>
    <message>
        <source>トラック削除</source>
        <translation>Track Delete</translation>
    </message>
    <message>
        <source>削除する小節の指定に誤りがあります。</source>
        <translation>The measures to delete are invalid.</translation>
    </message>
    <message>
        <source>小節を削除しません</source>
        <translation>No measures deleted</translation>
    </message>
    <message>
        <source>小節削除</source>
        <translation>Delete Measures</translation>
    </message>
    <message>
        <source>ZAV:小節挿入</source>
        <translation>ZAV:Insert Measures</translation>
    </message>
    <message>
        <source>Track %1 のデータを読めないので、何も変更しません。</source>
        <translation>Cannot read the data of track %1, so nothing is changed.</translation>
    </message>
    <message>
        <source>ツール</source>
        <translation>Tool</translation>
    </message>
    <message>
        <source>Track %1 を変更できませんでした。</source>
        <translation>Track %1 could not be changed.</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>切り取り</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>クリップボードを使えません。</source>
        <translation>The clipboard cannot be used.</translation>
    </message>
    <message>
        <source>選択範囲にイベントがないため、何も変わりません</source>
        <translation>The selection holds no events; nothing changes</translation>
    </message>
    <message>
        <source>クリップボードのデータが壊れているので貼り付けません: %1</source>
        <translation>The clipboard data is broken and is not pasted: %1</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>挿入貼り付け</source>
        <translation>Insert Paste</translation>
    </message>
    <message>
        <source>混合</source>
        <translation>Mix</translation>
    </message>
    <message>
        <source>分解能の異なる曲のデータです。Tick はそのまま貼り付けました。</source>
        <translation>The data comes from a song of another resolution. The ticks were pasted as they are.</translation>
    </message>
    <message>
        <source>クリップボードの %1 トラックのうち、曲にトラックがない %2 トラックは貼り付けませんでした</source>
        <translation>Of the %1 tracks on the clipboard, %2 have no track in the song and were not pasted</translation>
    </message>
    <message>
        <source>クリップボードのデータにイベントがないため、何も変わりません</source>
        <translation>The clipboard data holds no events; nothing changes</translation>
    </message>
</context>
<context>
    <name>CZAVDocEdits</name>
    <message>
        <source>イベントの変更</source>
        <translation>Event Change</translation>
    </message>
    <message>
        <source>イベントの挿入</source>
        <translation>Event Insert</translation>
    </message>
    <message>
        <source>イベントの削除</source>
        <translation>Event Delete</translation>
    </message>
    <message>
        <source>イベントの移動</source>
        <translation>Event Move</translation>
    </message>
    <message>
        <source>イベントの入力</source>
        <translation>Event Entry</translation>
    </message>
</context>
<context>
    <name>CZAVDocHistory</name>
    <message>
        <source>元に戻すための記憶域が足りないので、古い操作を %1 個忘れました。</source>
        <translation>Not enough room for undo: the %1 oldest actions were forgotten.</translation>
    </message>
    <message>
        <source>元に戻す操作がありません。</source>
        <translation>Nothing to undo.</translation>
    </message>
    <message>
        <source>やり直す操作がありません。</source>
        <translation>Nothing to redo.</translation>
    </message>
    <message>
        <source>ZAV:元に戻す</source>
        <translation>ZAV:Undo</translation>
    </message>
    <message>
        <source>ZAV:やり直し</source>
        <translation>ZAV:Redo</translation>
    </message>
    <message>
        <source>元に戻す操作がありません</source>
        <translation>Nothing to undo</translation>
    </message>
    <message>
        <source>元に戻す: %1(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo: %1	Ctrl+Z</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)	Ctrl+Z</source>
        <translation>&amp;Undo	Ctrl+Z</translation>
    </message>
    <message>
        <source>やり直す操作がありません</source>
        <translation>Nothing to redo</translation>
    </message>
    <message>
        <source>やり直し: %1(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo: %1	Ctrl+Y</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)	Ctrl+Y</source>
        <translation>&amp;Redo	Ctrl+Y</translation>
    </message>
</context>
<context>
    <name>CZAVView</name>
    <message>
        <source>ﾄﾗｯｸの追加(&amp;A)</source>
        <translation>&amp;Add Track</translation>
    </message>
    <message>
        <source>ﾄﾗｯｸのﾌﾟﾛﾊﾟﾃｨ(&amp;P)...</source>
        <translation>Track &amp;Properties...</translation>
    </message>
    <message>
        <source>ﾄﾗｯｸの編集(&amp;E)...</source>
        <translation>&amp;Edit Track...</translation>
    </message>
    <message>
        <source>ﾄﾗｯｸの削除(&amp;D)</source>
        <translation>&amp;Delete Track</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>ｺﾋﾟｰ(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>混合(&amp;M)</source>
        <translation>&amp;Mix</translation>
    </message>
    <message>
        <source>削除(&amp;L)</source>
        <translation>De&amp;lete</translation>
    </message>
    <message>
        <source>ほか %1 件</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>上書</source>
        <translation>OVR</translation>
    </message>
    <message>
        <source>挿入</source>
        <translation>INS</translation>
    </message>
    <message>
        <source>ｺﾋﾟｰ</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>切り取り</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>矩形編集の範囲が正しくないため、実行できません</source>
        <translation>The rectangle edit range is invalid</translation>
    </message>
    <message>
        <source>選択範囲に曲のトラックがないため、実行できません</source>
        <translation>The selection holds no track of the song</translation>
    </message>
    <message>
        <source>混合</source>
        <translation>Mix</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>クリップボードに ZAV のデータがないため、貼り付けられません</source>
        <translation>The clipboard holds no ZAV data to paste</translation>
    </message>
    <message>
        <source>このTrackは編集中です。
削除しますか？</source>
        <translation>This track is being edited.
Delete it?</translation>
    </message>
    <message>
        <source>ZAV:Track削除</source>
        <translation>ZAV:Delete Track</translation>
    </message>
    <message>
        <source>ZAV:小節削除</source>
        <translation>ZAV:Delete Measures</translation>
    </message>
    <message>
        <source>%1 小節目 ～ %2 小節目 のデータをすべて削除します</source>
        <translation>All data of measures %1 to %2 will be deleted</translation>
    </message>
    <message>
        <source>ピアノロール(&amp;R)...	Ctrl+R</source>
        <translation>Piano &amp;Roll...	Ctrl+R</translation>
    </message>
    <message>
        <source>ピアノロールで開くトラックがありません</source>
        <translation>There is no track to open in the piano roll</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>使い方: zav [SMF ファイル]

ZAV (スタンダード MIDI ファイルのエディタ) を起動します。ファイルを指定すると
それを開きます。

  --help, -h               この説明を表示する
  --debug-event-list N     起動後、トラック N のイベントを一覧で表示する

Qt のオプション (-platform など) も使えます。
</source>
        <translation>Usage: zav [SMF FILE]

Starts ZAV, the Standard MIDI File editor, and opens the file if one is given.

  --help, -h               show this help
  --debug-event-list N     after start-up, show the events of track N in a list

Qt&apos;s options (-platform and others) work too.
</translation>
    </message>
    <message>
        <source>不明なオプションです: </source>
        <translation>Unknown option: </translation>
    </message>
    <message>
        <source>ファイルは一つだけ指定できます</source>
        <translation>Only one file can be given</translation>
    </message>
</context>
<context>
    <name>CommandPrompts</name>
    <message>
        <source>新規にﾌｧｲﾙを作成
新規ﾌｧｲﾙ</source>
        <translation>Create a new file
New File</translation>
    </message>
    <message>
        <source>既存のﾌｧｲﾙを開く
開く</source>
        <translation>Open an existing file
Open</translation>
    </message>
    <message>
        <source>作業中のﾌｧｲﾙを上書きして保存
保存</source>
        <translation>Save the current file
Save</translation>
    </message>
    <message>
        <source>作業中のﾌｧｲﾙを新しい名前で保存
名前を付けて保存</source>
        <translation>Save the current file under a new name
Save As</translation>
    </message>
    <message>
        <source>作業中のﾌｧｲﾙを印刷
印刷</source>
        <translation>Print the current file
Print</translation>
    </message>
    <message>
        <source>ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示
ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>Show program information, version and copyright
About</translation>
    </message>
    <message>
        <source>ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示
終了</source>
        <translation>Quit the application; asks to save the file
Exit</translation>
    </message>
    <message>
        <source>選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存
ｺﾋﾟｰ</source>
        <translation>Copy the selection to the clipboard
Copy</translation>
    </message>
    <message>
        <source>選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存
切り取り</source>
        <translation>Cut the selection to the clipboard
Cut</translation>
    </message>
    <message>
        <source>ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け
貼り付け</source>
        <translation>Paste the clipboard
Paste</translation>
    </message>
    <message>
        <source>直前に行った動作を元に戻す
元に戻す</source>
        <translation>Undo the last action
Undo</translation>
    </message>
    <message>
        <source>元に戻した動作をやり直す
やり直し</source>
        <translation>Redo the action undone
Redo</translation>
    </message>
    <message>
        <source>ﾂｰﾙ ﾊﾞｰの表示/非表示
ﾂｰﾙ ﾊﾞｰの表示/非表示</source>
        <translation>Show or hide the toolbar
Toggle Toolbar</translation>
    </message>
    <message>
        <source>ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示
ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示</source>
        <translation>Show or hide the status bar
Toggle Status Bar</translation>
    </message>
    <message>
        <source>MIDI接続ﾂｰﾙ ﾊﾞｰの表示/非表示
MIDI接続ﾊﾞｰの表示/非表示</source>
        <translation>Show or hide the MIDI toolbar
Toggle MIDI Bar</translation>
    </message>
    <message>
        <source>表示フォントを変更します
フォント変更</source>
        <translation>Change the display font
Font</translation>
    </message>
    <message>
        <source>使用するMIDIデバイスを変更します
MIDIデバイス変更</source>
        <translation>Change the MIDI devices used
MIDI Devices</translation>
    </message>
    <message>
        <source>トラックを１つ追加します
トラック追加</source>
        <translation>Add a track
Add Track</translation>
    </message>
    <message>
        <source>トラックの情報</source>
        <translation>Track information</translation>
    </message>
    <message>
        <source>トラックを１つ削除します
トラック削除</source>
        <translation>Delete a track
Delete Track</translation>
    </message>
    <message>
        <source>トラックを編集します
トラック編集</source>
        <translation>Edit the track
Edit Track</translation>
    </message>
    <message>
        <source>MIDI演奏を中断します
MIDI中断</source>
        <translation>Stop MIDI playback
MIDI Stop</translation>
    </message>
    <message>
        <source>MIDIに接続し演奏します
MIDI演奏</source>
        <translation>Play through MIDI
MIDI Play</translation>
    </message>
    <message>
        <source>MIDIに接続し録音します
MIDI録音</source>
        <translation>Record from MIDI
MIDI Record</translation>
    </message>
    <message>
        <source>MIDIを初期化します
MIDI初期化</source>
        <translation>Reset MIDI
MIDI Reset</translation>
    </message>
    <message>
        <source>矩形編集画面の表示/非表示
矩形編集画面の表示/非表示</source>
        <translation>Show or hide the rectangle edit palette
Toggle Rectangle Edit</translation>
    </message>
    <message>
        <source>SMFの読込み時にログを出力する
ログ出力</source>
        <translation>Write a log when reading an SMF
Write Log</translation>
    </message>
    <message>
        <source>ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を混ぜる
混合</source>
        <translation>Mix the clipboard into the song
Mix</translation>
    </message>
    <message>
        <source>選択範囲を削除
削除</source>
        <translation>Delete the selection
Delete</translation>
    </message>
    <message>
        <source>キーに割り当てる機能を変更します
キーカスタマイズ</source>
        <translation>Change the functions of the keys
Customize Keys</translation>
    </message>
    <message>
        <source>SMFのプロパティを編集
SMFのプロパティ</source>
        <translation>Edit the SMF properties
SMF Properties</translation>
    </message>
    <message>
        <source>次のｳｨﾝﾄﾞｳに切り替える
次ﾍﾟｰｼﾞ</source>
        <translation>Switch to the next window
Next Window</translation>
    </message>
    <message>
        <source>前のｳｨﾝﾄﾞｳに切り替える
前ﾍﾟｰｼﾞ</source>
        <translation>Switch to the previous window
Previous Window</translation>
    </message>
    <message>
        <source>音量を修正する
音量修正</source>
        <translation>Modify velocities
Velocity</translation>
    </message>
    <message>
        <source>音階を修正する
音階修正</source>
        <translation>Modify pitches
Pitch</translation>
    </message>
    <message>
        <source>CTRLの値を修正する
CTRL修正</source>
        <translation>Modify controller values
Controller</translation>
    </message>
    <message>
        <source>複数のCTRLを一括挿入
CTRL一括挿入</source>
        <translation>Insert a run of controller events
Insert CTRL Run</translation>
    </message>
    <message>
        <source>複数のNOTEのDur.(音長)を修正
音長調節</source>
        <translation>Adjust the durations of notes
Note Length</translation>
    </message>
    <message>
        <source>音量/音階/CTRLの値を拡大/縮小
拡大/縮小</source>
        <translation>Expand or compress velocities, pitches or controller values
Expand/Compress</translation>
    </message>
    <message>
        <source>複数のPITCH BENDを一括挿入
BEND一括挿入</source>
        <translation>Insert a run of pitch bends
Insert Bend Run</translation>
    </message>
    <message>
        <source>グリッサンドのNOTEを生成する
グリッサンド</source>
        <translation>Generate the notes of a glissando
Glissando</translation>
    </message>
    <message>
        <source>任意の位置に小節を挿入する
小節挿入</source>
        <translation>Insert measures anywhere
Insert Measures</translation>
    </message>
    <message>
        <source>マウスで指定した矩形範囲を含む小節の全情報を削除する
小節削除</source>
        <translation>Delete everything in the measures of the selected rectangle
Delete Measures</translation>
    </message>
    <message>
        <source>表示色を変更します
色設定</source>
        <translation>Change the display colors
Colors</translation>
    </message>
    <message>
        <source>内蔵シンセサイザ ZAV Synth の SoundFont や音量を変更します
ZAV Synth 設定</source>
        <translation>Change the SoundFont and volume of the built-in ZAV Synth
ZAV Synth Settings</translation>
    </message>
    <message>
        <source>指定のﾌｧｲﾙを開く</source>
        <translation>Open this file</translation>
    </message>
    <message>
        <source>ﾚﾃﾞｨ</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>トラックの音符をピアノロールで表示・編集します
ピアノロール</source>
        <translation>Show and edit the track&apos;s notes in a piano roll
Piano Roll</translation>
    </message>
    <message>
        <source>編集中の曲を復元用に自動保存する間隔を設定します
自動保存</source>
        <translation>Set how often the song is autosaved for recovery
Autosave</translation>
    </message>
    <message>
        <source>ファイルを開くときのテキストの文字コードを選びます
文字コード</source>
        <translation>Choose the text encoding of the files you open
Text Encoding</translation>
    </message>
    <message>
        <source>マーカーの位置から演奏しながら MIDI 入力を録音します
リアルタイム録音</source>
        <translation>Records MIDI input while playing from the marker
Real-time Record</translation>
    </message>
    <message>
        <source>録音中にメトロノームを鳴らします
メトロノーム</source>
        <translation>Sounds a metronome while recording
Metronome</translation>
    </message>
    <message>
        <source>録音先、カウント、メトロノームの音を設定します
録音設定</source>
        <translation>Sets the record target, the count-in and the metronome sounds
Record Settings</translation>
    </message>
    <message>
        <source>範囲のノートをグリッドに合わせます
クオンタイズ</source>
        <translation>Moves the notes of the range to a grid
Quantize</translation>
    </message>
</context>
<context>
    <name>CrashReport</name>
    <message>
        <source>異常終了しました</source>
        <translation>ended unexpectedly</translation>
    </message>
    <message>
        <source>。報告: </source>
        <translation>. Report: </translation>
    </message>
</context>
<context>
    <name>DialogWidgets</name>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>EncodingNames</name>
    <message>
        <source>Latin-1 (西欧)</source>
        <translation>Latin-1 (Western European)</translation>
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
    <name>KeyFunctions</name>
    <message>
        <source>(なし)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>カーソルを先頭へ移動</source>
        <translation>Cursor to the top</translation>
    </message>
    <message>
        <source>カーソルを末尾へ移動</source>
        <translation>Cursor to the end</translation>
    </message>
    <message>
        <source>カーソルを一頁上へ移動</source>
        <translation>Cursor one page up</translation>
    </message>
    <message>
        <source>カーソルを一頁下へ移動</source>
        <translation>Cursor one page down</translation>
    </message>
    <message>
        <source>カーソルを前小節へ移動</source>
        <translation>Cursor to the previous measure</translation>
    </message>
    <message>
        <source>カーソルを次小節へ移動</source>
        <translation>Cursor to the next measure</translation>
    </message>
    <message>
        <source>カーソルを一行上へ移動</source>
        <translation>Cursor one line up</translation>
    </message>
    <message>
        <source>カーソルを一行下へ移動</source>
        <translation>Cursor one line down</translation>
    </message>
    <message>
        <source>次のウインドウへ移動</source>
        <translation>Next window</translation>
    </message>
    <message>
        <source>前のウインドウへ移動</source>
        <translation>Previous window</translation>
    </message>
    <message>
        <source>入力確定</source>
        <translation>Confirm entry</translation>
    </message>
    <message>
        <source>入力取消</source>
        <translation>Cancel entry</translation>
    </message>
    <message>
        <source>イベントプロパティ</source>
        <translation>Event properties</translation>
    </message>
    <message>
        <source>カーソルを左へ移動</source>
        <translation>Cursor left</translation>
    </message>
    <message>
        <source>カーソルを右へ移動</source>
        <translation>Cursor right</translation>
    </message>
    <message>
        <source>イベントを挿入</source>
        <translation>Insert event</translation>
    </message>
    <message>
        <source>イベントを削除</source>
        <translation>Delete event</translation>
    </message>
    <message>
        <source>値を１加算</source>
        <translation>Value +1</translation>
    </message>
    <message>
        <source>値を１減算</source>
        <translation>Value -1</translation>
    </message>
    <message>
        <source>NoteView画面表示・非表示切替え</source>
        <translation>Show/hide the NoteView</translation>
    </message>
    <message>
        <source>表示イベント種類変更</source>
        <translation>Change the kinds shown</translation>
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
    <name>Quantize</name>
    <message>
        <source>グリッドは 1/4, 1/8, 1/16, 1/32, 1/64 のどれかです。</source>
        <translation>The grid is one of 1/4, 1/8, 1/16, 1/32, 1/64.</translation>
    </message>
    <message>
        <source>強さは 0 から 100 % です。</source>
        <translation>The strength is 0 to 100 %.</translation>
    </message>
    <message>
        <source>スウィングは 0 から 100 % です。</source>
        <translation>The swing is 0 to 100 %.</translation>
    </message>
    <message>
        <source>範囲は 1 から 100 % です。</source>
        <translation>The window is 1 to 100 %.</translation>
    </message>
</context>
<context>
    <name>RecoveryRecord</name>
    <message>
        <source>ZAV の復元ファイルの記録ではありません</source>
        <translation>Not the record of a ZAV recovery file</translation>
    </message>
    <message>
        <source>古い ZAV の復元ファイルです (形式 %1)</source>
        <translation>A recovery file of an older ZAV (format %1)</translation>
    </message>
    <message>
        <source>新しい ZAV の復元ファイルです (形式 %1)</source>
        <translation>A recovery file of a newer ZAV (format %1)</translation>
    </message>
    <message>
        <source>復元ファイルの記録が壊れています (%1)</source>
        <translation>The record of the recovery file is damaged (%1)</translation>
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
    <message>
        <source>ベロシティ 0 のノートは SMF に書けないため、%llu 個のノートはファイルを開き直すと消えます。</source>
        <translation>A note of velocity 0 cannot be written to an SMF: %llu such notes will be gone when the file is opened again.</translation>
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
    <name>SongSnapshot</name>
    <message>
        <source>トラックの作業ファイルがありません</source>
        <translation>A track has no work file</translation>
    </message>
    <message>
        <source>トラック %1 の作業ファイルを写せません: %2</source>
        <translation>Cannot copy track %1&apos;s work file: %2</translation>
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
    <name>ToolWidgets</name>
    <message>
        <source>音量</source>
        <translation>Velocity</translation>
    </message>
    <message>
        <source>音階</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>処理対象</source>
        <translation>Target</translation>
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
<context>
    <name>main</name>
    <message>
        <source>--debug-event-list にはトラック番号 (0 以上) を指定してください</source>
        <translation>--debug-event-list needs a track number (0 or more)</translation>
    </message>
    <message>
        <source>トラック %1 はありません</source>
        <translation>There is no track %1</translation>
    </message>
</context>
<context>
    <name>zavtool</name>
    <message>
        <source>オプション </source>
        <translation>Option </translation>
    </message>
    <message>
        <source> は値をとりません</source>
        <translation> takes no value</translation>
    </message>
    <message>
        <source>不明なオプション: </source>
        <translation>Unknown option: </translation>
    </message>
    <message>
        <source> に値がありません</source>
        <translation> needs a value</translation>
    </message>
    <message>
        <source>詳しくは &quot;zavtool %s --help&quot; を見てください。
</source>
        <translation>See &quot;zavtool %s --help&quot;.
</translation>
    </message>
    <message>
        <source>zavtool: %s: ほかに %zu 件の警告があります。
</source>
        <translation>zavtool: %s: %zu more warnings.
</translation>
    </message>
    <message>
        <source>zavtool: 設定ファイル %s を読めないため、既定の設定を使います: %s
</source>
        <translation>zavtool: cannot read the settings file %s; using the defaults: %s
</translation>
    </message>
    <message>
        <source>SMF を読み込んで書き直す (フォーマット変更も可)</source>
        <translation>read an SMF and write it again (optionally in the other format)</translation>
    </message>
    <message>
        <source>使い方: zavtool convert IN OUT [--format 0|1]

SMF IN を読み込み、OUT に書き直します。OUT は書き込みがすべて成功したときにだけ
置き換えられ、失敗したときは元のまま残ります。IN と OUT は同じファイルでもかまいません。
OUT がデバイスや FIFO (/dev/stdout など) のときは、置き換えずにそこへ書きます。

  --format 0|1   フォーマットを変えて書く (0: 一つのトラックにまとめる,
                 1: トラックごとに書く; 既定: 元のフォーマット)

読み込みで見つかった警告は標準エラーに出します。
</source>
        <translation>Usage: zavtool convert IN OUT [--format 0|1]

Reads the SMF IN and writes it again to OUT. OUT is replaced only when the whole
write succeeded; after a failure it stays as it was. IN and OUT may be the same
file. When OUT is a device or a FIFO (such as /dev/stdout), it is written into,
not replaced.

  --format 0|1   write in this format (0: all in one track,
                 1: one chunk per track; default: the file&apos;s own format)

Warnings found while reading go to standard error.
</translation>
    </message>
    <message>
        <source>入力ファイルと出力ファイルを指定してください</source>
        <translation>Give an input file and an output file</translation>
    </message>
    <message>
        <source>--format は 0 か 1 です: </source>
        <translation>--format is 0 or 1: </translation>
    </message>
    <message>
        <source>zavtool: %s: 警告: %s
</source>
        <translation>zavtool: %s: warning: %s
</translation>
    </message>
    <message>
        <source>MIDI の出力デバイスと入力デバイスを表示する</source>
        <translation>list the MIDI output and input devices</translation>
    </message>
    <message>
        <source>使い方: zavtool devices

MIDI の出力デバイスと入力デバイスを、名前と装置の情報とともに表示します。
名前は play の --out と --port、設定ファイルの [Midi Device] で使うものです。
ALSA のデバイスが先、JACK のデバイスが後です。環境変数 ZAV_MIDI_BACKEND に
alsa、jack、virtual (試験用の仮想デバイス) を指定すると、そのシステムだけを使います。
</source>
        <translation>Usage: zavtool devices

Lists the MIDI output and input devices with their names and information.
The names are those that play&apos;s --out and --port and the settings file&apos;s
[Midi Device] take. ALSA devices come first, then JACK devices. With the
environment variable ZAV_MIDI_BACKEND set to alsa, jack or virtual (virtual
devices for testing), only that system is used.
</translation>
    </message>
    <message>
        <source>  (なし)
</source>
        <translation>  (none)
</translation>
    </message>
    <message>
        <source>引数は要りません</source>
        <translation>This command takes no arguments</translation>
    </message>
    <message>
        <source>出力デバイス</source>
        <translation>Output devices</translation>
    </message>
    <message>
        <source>入力デバイス</source>
        <translation>Input devices</translation>
    </message>
    <message>
        <source>トラックのイベントをイベントリストの形で表示する</source>
        <translation>show the tracks&apos; events as the event list does</translation>
    </message>
    <message>
        <source>(トラックを読み込めません)
</source>
        <translation>(the track cannot be read)
</translation>
    </message>
    <message>
        <source>ファイルを一つ指定してください</source>
        <translation>Give one file</translation>
    </message>
    <message>
        <source>--track にはトラック番号 (0 以上の整数) を指定してください</source>
        <translation>--track needs a track number (a whole number, 0 or more)</translation>
    </message>
    <message>
        <source>zavtool: %s: トラック %d はありません (トラック数 %zu)
</source>
        <translation>zavtool: %s: there is no track %d (%zu tracks)
</translation>
    </message>
    <message>
        <source>SMF の内容 (フォーマット, トラック, 問題) を表示する</source>
        <translation>show what an SMF holds (format, tracks, problems)</translation>
    </message>
    <message>
        <source>ファイル: %s
</source>
        <translation>File: %s
</translation>
    </message>
    <message>
        <source>フォーマット: %u
</source>
        <translation>Format: %u
</translation>
    </message>
    <message>
        <source>トラック数: %zu
</source>
        <translation>Tracks: %zu
</translation>
    </message>
    <message>
        <source>分解能: %u (4分音符あたりのティック数)
</source>
        <translation>Resolution: %u (ticks per quarter note)
</translation>
    </message>
    <message>
        <source>著作権: %s
</source>
        <translation>Copyright: %s
</translation>
    </message>
    <message>
        <source>拍子:</source>
        <translation>Time signatures:</translation>
    </message>
    <message>
        <source>長さ: %s (%u ティック)
</source>
        <translation>Length: %s (%u ticks)
</translation>
    </message>
    <message>
        <source>ZAV パラメータ: %s
</source>
        <translation>ZAV parameters: %s
</translation>
    </message>
    <message>
        <source>あり</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>no</translation>
    </message>
    <message>
        <source>
トラック ポート チャンネル   イベント%s 名前
</source>
        <translation>
   Track   Port    Channel     Events%s Name
</translation>
    </message>
    <message>
        <source> モード キー</source>
        <translation>   Mode  Key</translation>
    </message>
    <message>
        <source>
問題: %zu 件
</source>
        <translation>
Problems: %zu
</translation>
    </message>
    <message>
        <source>SMF の読み込みログを出力する</source>
        <translation>write the load log of an SMF</translation>
    </message>
    <message>
        <source>標準出力</source>
        <translation>standard output</translation>
    </message>
    <message>
        <source>zavtool: ログを書けません: %s: 読み込むファイルと同じです
</source>
        <translation>zavtool: cannot write the log: %s: it is the file being read
</translation>
    </message>
    <message>
        <source>zavtool: ログを書けません: %s
</source>
        <translation>zavtool: cannot write the log: %s
</translation>
    </message>
    <message>
        <source>zavtool: ログを書けません: %s: %s
</source>
        <translation>zavtool: cannot write the log: %s: %s
</translation>
    </message>
    <message>
        <source>音量・音階・コントロール値を範囲でまとめて変える</source>
        <translation>change velocities, pitches or controller values over a range</translation>
    </message>
    <message>
        <source>使い方: zavtool modify IN -o OUT [--tracks A-B] [--measures M1-M2]
                      --target velocity|pitch|ctrl=N [--kinds note,kypr,chpr]
                      (--shift N | --set A:B | --fade A:B | --random A:B | --expand H:U:D)

SMF IN の範囲の値を変えて OUT に保存します (OUT は書き込みがすべて成功したときにだけ
置き換えられます)。

  --tracks A-B        トラック番号 A から B まで (0 から数える; 一つなら A; 既定: 全部)
  --measures M1-M2    小節 M1 の頭から小節 M2 の次の小節の頭まで (0 から数える;
                      既定: 曲全体)
  --target T          velocity: ベロシティ, pitch: ノート番号,
                      ctrl=N: コントロール番号 N (0..127) の値
  --kinds K,...       velocity と pitch で変えるイベント: note (ノート), kypr (ポリ
                      プレッシャー), chpr (チャンネルプレッシャー; velocity のみ)。
                      既定: note
  --shift N           N (-127..127) を足す
  --set A:B           値が A のものだけを B にする
  --fade A:B          範囲の頭の A から終わりの B へ変えていく
  --random A:B        A と B の間 (大きいほうは含まない) の乱数にする
  --expand H:U:D      H (0..127) より上の隔たりを U%、下を D% にする (10..400)

値 A, B は 0..127 です。結果は 0..127 に収まるように切り詰めます。
</source>
        <translation>Usage: zavtool modify IN -o OUT [--tracks A-B] [--measures M1-M2]
                      --target velocity|pitch|ctrl=N [--kinds note,kypr,chpr]
                      (--shift N | --set A:B | --fade A:B | --random A:B | --expand H:U:D)

Changes the values in a range of the SMF IN and saves the result to OUT (OUT is
replaced only when the whole write succeeded).

  --tracks A-B        tracks A to B (counted from 0; A for one; default: all)
  --measures M1-M2    from the start of measure M1 to the start of the measure
                      after M2 (counted from 0; default: the whole song)
  --target T          velocity: velocities, pitch: note numbers,
                      ctrl=N: the values of controller N (0..127)
  --kinds K,...       the events that velocity and pitch change: note (notes),
                      kypr (polyphonic pressure), chpr (channel pressure;
                      velocity only). Default: note
  --shift N           add N (-127..127)
  --set A:B           turn the values A into B
  --fade A:B          change from A at the start of the range to B at its end
  --random A:B        random values between A and B (the larger one excluded)
  --expand H:U:D      scale distances above H (0..127) by U%, below by D% (10..400)

The values A and B are 0..127. Results are clamped to 0..127.
</translation>
    </message>
    <message>
        <source>入力ファイルを一つ指定してください</source>
        <translation>Give one input file</translation>
    </message>
    <message>
        <source>出力ファイルを -o で指定してください</source>
        <translation>Give the output file with -o</translation>
    </message>
    <message>
        <source>--target (velocity, pitch, ctrl=N) を指定してください</source>
        <translation>Give --target (velocity, pitch, ctrl=N)</translation>
    </message>
    <message>
        <source>ctrl= のあとにはコントロール番号 (0..127) を書いてください</source>
        <translation>ctrl= needs a controller number (0..127)</translation>
    </message>
    <message>
        <source>--target は velocity, pitch, ctrl=N のどれかです: </source>
        <translation>--target is velocity, pitch or ctrl=N: </translation>
    </message>
    <message>
        <source>--kinds は ctrl=N では使えません</source>
        <translation>--kinds cannot be used with ctrl=N</translation>
    </message>
    <message>
        <source>--kinds に使えない種類があります: </source>
        <translation>--kinds has a kind it cannot take: </translation>
    </message>
    <message>
        <source>--shift, --set, --fade, --random, --expand のどれか一つを 一度だけ指定してください</source>
        <translation>Give exactly one of --shift, --set, --fade, --random, --expand, once</translation>
    </message>
    <message>
        <source>--expand は H:U:D の形で指定してください: </source>
        <translation>--expand takes the form H:U:D: </translation>
    </message>
    <message>
        <source>--shift には整数を指定してください: </source>
        <translation>--shift needs a whole number: </translation>
    </message>
    <message>
        <source> は A:B の形で指定してください: </source>
        <translation> takes the form A:B: </translation>
    </message>
    <message>
        <source>--tracks は A-B (0 以上, A &lt;= B) の形で指定してください: </source>
        <translation>--tracks takes the form A-B (0 or more, A &lt;= B): </translation>
    </message>
    <message>
        <source>--measures は M1-M2 (0 以上, M1 &lt;= M2) の形で指定してください: </source>
        <translation>--measures takes the form M1-M2 (0 or more, M1 &lt;= M2): </translation>
    </message>
    <message>
        <source> にはトラックがありません</source>
        <translation> has no tracks</translation>
    </message>
    <message>
        <source>トラック </source>
        <translation>Track </translation>
    </message>
    <message>
        <source> は曲にありません (0..</source>
        <translation> is not in the song (0..</translation>
    </message>
    <message>
        <source>zavtool: %s: トラック %d のデータを読み込めませんでした
</source>
        <translation>zavtool: %s: the data of track %d could not be read
</translation>
    </message>
    <message>
        <source>変更したトラック: %zu
</source>
        <translation>Tracks changed: %zu
</translation>
    </message>
    <message>
        <source>SMF を MIDI 出力デバイスで演奏する</source>
        <translation>play an SMF through MIDI output devices</translation>
    </message>
    <message>
        <source>zavtool play: 有効な MIDI 出力デバイスが設定されていません
</source>
        <translation>zavtool play: no usable MIDI output device is set
</translation>
    </message>
    <message>
        <source>zavtool play: %s を開けません: %s
</source>
        <translation>zavtool play: cannot open %s: %s
</translation>
    </message>
    <message>
        <source>zavtool play: %s のデバイスがありません: %s
</source>
        <translation>zavtool play: the device of %s is not there: %s
</translation>
    </message>
    <message>
        <source>通常</source>
        <translation>default</translation>
    </message>
    <message>
        <source>ポート </source>
        <translation>port </translation>
    </message>
    <message>
        <source>--out でデバイスを指定してください。一覧は &quot;zavtool devices&quot; で表示できます。
</source>
        <translation>Give a device with --out. &quot;zavtool devices&quot; lists them.
</translation>
    </message>
    <message>
        <source>--port は N=NAME の形で、N は 0〜127 です: </source>
        <translation>--port takes the form N=NAME, N from 0 to 127: </translation>
    </message>
    <message>
        <source>--from には小節番号 (0 以上の整数) を指定してください</source>
        <translation>--from needs a measure number (a whole number, 0 or more)</translation>
    </message>
    <message>
        <source>zavtool play: 小節 %d は範囲外です
</source>
        <translation>zavtool play: measure %d is out of range
</translation>
    </message>
    <message>
        <source>zavtool play: %s: 演奏するイベントがありません
</source>
        <translation>zavtool play: %s: nothing to play
</translation>
    </message>
    <message>
        <source>演奏: %s
</source>
        <translation>Playing: %s
</translation>
    </message>
    <message>
        <source>出力: %s
</source>
        <translation>Output: %s
</translation>
    </message>
    <message>
        <source><byte value="xd"/>小節 %d / %d </source>
        <translation><byte value="xd"/>Measure %d / %d </translation>
    </message>
    <message>
        <source>小節 %d
</source>
        <translation>Measure %d
</translation>
    </message>
    <message>
        <source>zavtool play: MIDI 出力 %s の接続が切れました (JACK サーバーが止まりました)。演奏を中止します
</source>
        <translation>zavtool play: MIDI output %s was disconnected (the JACK server stopped). Playback stops
</translation>
    </message>
    <message>
        <source>演奏を中断しました
</source>
        <translation>Playback stopped
</translation>
    </message>
    <message>
        <source>演奏が終わりました
</source>
        <translation>Playback finished
</translation>
    </message>
    <message>
        <source>SMF を内蔵シンセサイザ ZAV Synth で WAV ファイルに書き出す</source>
        <translation>render an SMF through the built-in ZAV Synth into a WAV file</translation>
    </message>
    <message>
        <source>使い方: zavtool render IN -o OUT.wav [--soundfont SF2] [--rate 44100|48000]
                      [--tracks A-B] [--from MEASURE] [--format 16|float]
                      [--threads N] [--normalize]

SMF IN を ZAV Synth (General MIDI SoundFont による内蔵シンセサイザ) で演奏した音を、
実時間より速くステレオの WAV ファイル OUT に書き出します。演奏と同じく、トラックの
ソロとミュート、テンポ変更、開始位置までの状態 (チェイス) が反映されます。
イベントはそれぞれの時刻のサンプルで発音されます。OUT は書き出しがすべて成功
したときにだけ作られ (置き換えられ) ます。OUT が FIFO か装置 (/dev/stdout など)
なら置き換えずにそのまま書き込み、WAV ヘッダの長さは 0xFFFFFFFF (長さ不明、
--normalize では正確な長さ) になります。要約と進行状況は、OUT が標準出力なら
標準エラーに出ます。

  -o OUT.wav        出力する WAV ファイル (必須)
  --soundfont SF2   使う SoundFont (既定: 設定ファイルの [ZAV Synth] SoundFont、
                    なければシステムの GM SoundFont)
  --rate HZ         サンプリング周波数 44100 か 48000 (既定: 44100)
  --tracks A-B      トラック A〜B だけを鳴らす (A だけでも可)。範囲外のトラックは
                    ミュートになりますが、トラック 0 (テンポなど) は常に鳴ります
  --from MEASURE    書き出しを始める小節 (0 から、画面と同じ番号)
  --format 16|float 16 ビット整数 (既定) か 32 ビット浮動小数点
  --threads N       チャンネルを N 組に分けて並列に書き出す (1〜16、既定: CPU
                    コア 2 つに 1 組)。1 組が 2 スレッドを使います。音は同じ
                    ですが、同時発音数 256 は組ごとです
  --normalize       ピークが -1 dBFS になるように音量をそろえる (書き出し先の
                    フォルダ、FIFO や装置なら一時フォルダに一時ファイルを使います)

音量、リバーブ、コーラスは設定ファイル zav.ini の [ZAV Synth] に従います
(Gain, Reverb, Chorus)。書き出しの後にピークを表示し、フルスケールを超えた
サンプル (16 ビットではクリップしたサンプル) があれば、その数を警告します。
</source>
        <translation>Usage: zavtool render IN -o OUT.wav [--soundfont SF2] [--rate 44100|48000]
                      [--tracks A-B] [--from MEASURE] [--format 16|float]
                      [--threads N] [--normalize]

Renders the SMF IN through ZAV Synth (the built-in General MIDI SoundFont
synthesizer), faster than real time, into the stereo WAV file OUT. As in
playback, the tracks&apos; solo and mute, tempo changes and the state up to the
starting point (chase) apply. Each event sounds at the sample of its time.
OUT is created (or replaced) only when the whole render succeeded. A FIFO or
a device as OUT (such as /dev/stdout) is written into, not replaced, and its
WAV header gives the length 0xFFFFFFFF (unknown; the exact length with
--normalize). The summary and the progress go to standard error when OUT is
standard output.

  -o OUT.wav        the WAV file to write (required)
  --soundfont SF2   the SoundFont (default: [ZAV Synth] SoundFont of the
                    settings file, else the system&apos;s GM SoundFont)
  --rate HZ         the sample rate, 44100 or 48000 (default: 44100)
  --tracks A-B      sound only tracks A to B (or A alone). Other tracks are
                    muted, but track 0 (tempo and such) always sounds
  --from MEASURE    the measure to start from (from 0, numbered as on screen)
  --format 16|float 16-bit integers (default) or 32-bit floating point
  --threads N       render the channels in N groups in parallel (1 to 16;
                    default: one group per two CPU cores). Each group uses two
                    threads. The sound is the same, but the polyphony of 256
                    is per group
  --normalize       scale the result so that its peak is -1 dBFS (uses a
                    scratch file in the target&apos;s folder, or in the temporary
                    folder for a FIFO or a device)

Volume, reverb and chorus follow [ZAV Synth] in the settings file zav.ini
(Gain, Reverb, Chorus). After rendering, the peak is shown, with a warning and
their number when samples went beyond full scale (clipped, for 16-bit).
</translation>
    </message>
    <message>
        <source>無音</source>
        <translation>silence</translation>
    </message>
    <message>
        <source>ピーク %+.1f dBFS (無音のため正規化なし)</source>
        <translation>peak %+.1f dBFS (silent, not normalized)</translation>
    </message>
    <message>
        <source>ピーク %+.1f dBFS (正規化 %+.1f dB)</source>
        <translation>peak %+.1f dBFS (normalized by %+.1f dB)</translation>
    </message>
    <message>
        <source>ピーク %+.1f dBFS</source>
        <translation>peak %+.1f dBFS</translation>
    </message>
    <message>
        <source>--rate は 44100 か 48000 です: </source>
        <translation>--rate is 44100 or 48000: </translation>
    </message>
    <message>
        <source>--format は 16 か float です: </source>
        <translation>--format is 16 or float: </translation>
    </message>
    <message>
        <source>--threads には 1〜16 の整数を指定してください: </source>
        <translation>--threads needs a whole number from 1 to 16: </translation>
    </message>
    <message>
        <source>--tracks は A-B (0 ≦ A ≦ B) か A の形です: </source>
        <translation>--tracks takes the form A-B (0 &lt;= A &lt;= B) or A: </translation>
    </message>
    <message>
        <source>--soundfont にファイルを指定してください</source>
        <translation>--soundfont needs a file</translation>
    </message>
    <message>
        <source>--tracks の範囲にないトラックがあります (トラックは 0〜</source>
        <translation>--tracks names tracks that are not in the song (tracks are 0 to </translation>
    </message>
    <message>
        <source>zavtool render: 小節 %d は範囲外です
</source>
        <translation>zavtool render: measure %d is out of range
</translation>
    </message>
    <message>
        <source><byte value="xd"/>書き出し中 %3d%%</source>
        <translation><byte value="xd"/>Rendering %3d%%</translation>
    </message>
    <message>
        <source>書き出しました: %s (%.1f 秒, %d Hz, %s, %s, %.1f 秒で)
</source>
        <translation>Rendered: %s (%.1f s, %d Hz, %s, %s, in %.1f s)
</translation>
    </message>
    <message>
        <source>32 ビット浮動小数点</source>
        <translation>32-bit float</translation>
    </message>
    <message>
        <source>16 ビット</source>
        <translation>16-bit</translation>
    </message>
    <message>
        <source>zavtool render: 警告: %llu サンプルがフルスケール (0 dBFS) を超えています。再生や 16 ビットへの変換でクリップします。[ZAV Synth] の Gain を下げるか、--normalize を指定してください
</source>
        <translation>zavtool render: warning: %llu samples go beyond full scale (0 dBFS) and will clip when played or converted to 16-bit. Lower the Gain in [ZAV Synth] or use --normalize
</translation>
    </message>
    <message>
        <source>zavtool render: 警告: %llu サンプルがクリップしました。[ZAV Synth] の Gain を下げるか、--normalize を指定してください
</source>
        <translation>zavtool render: warning: %llu samples clipped. Lower the Gain in [ZAV Synth] or use --normalize
</translation>
    </message>
    <message>
        <source>トラックシートを文字で表示する</source>
        <translation>show the track sheet as text</translation>
    </message>
    <message>
        <source>使い方: zavtool &lt;コマンド&gt; [引数...]
        zavtool &lt;コマンド&gt; --help

コマンド:
</source>
        <translation>Usage: zavtool &lt;command&gt; [arguments...]
       zavtool &lt;command&gt; --help

Commands:
</translation>
    </message>
    <message>
        <source>
終了コード: 0 成功, 1 読み込みまたは書き込みの失敗, 2 使い方の誤り
</source>
        <translation>
Exit status: 0 success, 1 a read or write failure, 2 bad usage
</translation>
    </message>
    <message>
        <source>zavtool: メモリが足りません
</source>
        <translation>zavtool: out of memory
</translation>
    </message>
    <message>
        <source>zavtool: 標準出力に書き込めません: %s
</source>
        <translation>zavtool: cannot write to standard output: %s
</translation>
    </message>
    <message>
        <source>zavtool: 不明なコマンド: %s

</source>
        <translation>zavtool: unknown command: %s

</translation>
    </message>
    <message>
        <source>--encoding には auto, cp932, utf-8, latin-1 のどれかを指定してください</source>
        <translation>--encoding takes one of auto, cp932, utf-8, latin-1</translation>
    </message>
    <message>
        <source>使い方: zavtool events FILE [--track N] [--encoding NAME]

SMF を読み込み、トラックごとにイベントリストの行 (見出し行、イベントごとに1行、
最後に End of Track の行) を表示します。--track でトラック番号 (0 から) を
一つ選べます。ファイルの比較や検索に使えます。

  --encoding NAME  テキストの文字コード: cp932, utf-8, latin-1, auto (自動判定)
                   既定はエディタの設定 (ふつうは auto)
</source>
        <translation>Usage: zavtool events FILE [--track N] [--encoding NAME]

Reads the SMF and shows, track by track, the lines of the event list (a heading
line, one line per event, and the End of Track line last). --track picks one
track by its number (from 0). Useful for comparing and searching files.

  --encoding NAME  text encoding: cp932, utf-8, latin-1, auto (detect)
                   default: the editor&apos;s setting (usually auto)
</translation>
    </message>
    <message>
        <source>使い方: zavtool info FILE [--encoding NAME]

SMF を読み込み、フォーマット、トラック数、分解能 (4分音符あたりのティック数)、
テキストの文字コード、著作権、拍子、長さ、トラックごとのポート、チャンネル、
イベント数と名前、読み込みで見つかった問題を表示します。
文字コードの自動判定: すべてのテキストが UTF-8 として正しく ASCII 以外の文字を
含めば UTF-8、CP932 として正しければ CP932、どちらでもなければ Latin-1。

  --encoding NAME  テキストの文字コード: cp932, utf-8, latin-1, auto (自動判定)
                   既定はエディタの設定 (ふつうは auto)

読み込めないファイルは理由 (問題コード、意味、ファイル位置) を標準エラーに出し、
終了コード 1 で終わります。
</source>
        <translation>Usage: zavtool info FILE [--encoding NAME]

Reads the SMF and shows its format, number of tracks, resolution (ticks per
quarter note), text encoding, copyright, time signatures, length, each track&apos;s
port, channel, number of events and name, and the problems found while reading.
Encoding detection: UTF-8 when every text is valid UTF-8 and some character is
not ASCII, else CP932 when they are valid CP932, else Latin-1.

  --encoding NAME  text encoding: cp932, utf-8, latin-1, auto (detect)
                   default: the editor&apos;s setting (usually auto)

For a file that cannot be read, the reason (problem code, meaning, file offset)
goes to standard error and the exit status is 1.
</translation>
    </message>
    <message>
        <source>文字コード: %s (指定)
</source>
        <translation>Text encoding: %s (given)
</translation>
    </message>
    <message>
        <source>文字コード: %s (自動判定)
</source>
        <translation>Text encoding: %s (detected)
</translation>
    </message>
    <message>
        <source>使い方: zavtool log FILE [-o OUT] [--encoding NAME]

SMF を読み込み、ヘッダとすべてのイベントを、時刻 (ティックと 小節/拍/ティック)
とともに一行ずつ書いたログを出力します (UTF-8, 改行 CR LF)。ノートオフの行には
それが閉じたノートが続き、テキストのイベントの行にはそのテキストが続きます。

  -o OUT           ログをファイル OUT に書く (既定: 標準出力)
  --encoding NAME  テキストの文字コード: cp932, utf-8, latin-1, auto (自動判定)
                   既定はエディタの設定 (ふつうは auto)

読み込みが失敗したときも、ログはそこまでの内容を持ち、理由を標準エラーに出して
終了コード 1 で終わります。
</source>
        <translation>Usage: zavtool log FILE [-o OUT] [--encoding NAME]

Reads the SMF and writes a log of the header and every event, one per line,
with its time (ticks and measure/beat/tick), in UTF-8 with CR LF line ends.
A note-off line is followed by the note it ended, and a text event&apos;s line by
its text.

  -o OUT           write the log to the file OUT (default: standard output)
  --encoding NAME  text encoding: cp932, utf-8, latin-1, auto (detect)
                   default: the editor&apos;s setting (usually auto)

When reading fails, the log holds what was read up to there, the reason goes
to standard error and the exit status is 1.
</translation>
    </message>
    <message>
        <source>使い方: zavtool sheet FILE [--encoding NAME]

SMF を読み込み、トラックシートの内容を文字で表示します。
初めの4行は見出しです (ラベル、TAB、内容):
  TITLE  曲名
  COPY.  著作権
  SYS.   マーカー (小節:テキスト) を TAB 区切りで
  COND   拍子 (小節:分子/分母) を TAB 区切りで
続いてトラック 1 から1行ずつ: トラック番号、ポート (なしは &quot;  -&quot;)、チャンネル、
PLAY (&quot; ○ &quot;/SOLO/MUTE)、KEY、トラック名 (12 桁まで。名前がなければ (Trk番号))
を空白1つで区切り、TAB のあとに小節 0 から最終小節の次までを1小節1文字で:
  # ノート  + その他のイベント  . 空の小節  | 終わり  (空白) 終わりの後
行末の空白は除きます。

  --encoding NAME  テキストの文字コード: cp932, utf-8, latin-1, auto (自動判定)
                   既定はエディタの設定 (ふつうは auto)
</source>
        <translation>Usage: zavtool sheet FILE [--encoding NAME]

Reads the SMF and shows the track sheet as text.
The first four lines are headings (label, TAB, contents):
  TITLE  the title
  COPY.  the copyright
  SYS.   markers (measure:text), separated by TABs
  COND   time signatures (measure:numerator/denominator), separated by TABs
Then one line per track from track 1: track number, port (&quot;  -&quot; for none),
channel, PLAY (&quot; ○ &quot;/SOLO/MUTE), KEY and track name (up to 12 cells; (Trk
number) when it has none), separated by single spaces, and after a TAB one
character per measure from measure 0 to the one after the last:
  # notes  + other events  . empty measure  | end  (space) after the end
Trailing spaces are left out.

  --encoding NAME  text encoding: cp932, utf-8, latin-1, auto (detect)
                   default: the editor&apos;s setting (usually auto)
</translation>
    </message>
    <message>
        <source>使い方: zavtool play FILE [--out NAME] [--port N=NAME]... [--from MEASURE] [--verbose]

SMF を演奏し、演奏中の小節を表示します。Ctrl+C で止めると、鳴っている音を
すべて止めてから終わります。

  --out NAME       ポートのないトラックと、一覧にないポートの出力デバイス (通常)
  --port N=NAME    ポート N (0〜127) の出力デバイス。何度でも指定できます。
                   NAME が空のポートは鳴らしません。
  --from MEASURE   演奏を始める小節 (0 から、画面と同じ番号)
  --verbose        演奏スレッドの優先度などの詳しい情報も表示します

デバイスは名前で指定します (zavtool devices で一覧を表示)。指定がないものは
設定ファイル zav.ini の [Midi Device] に従います。設定ファイルはエディタと共通で、
ZAV_CONFIG_DIR のフォルダ、なければ ~/.config/zav (XDG_CONFIG_HOME/zav) にあるもの
です (zavtool と同じフォルダに zav.ini があればそれを使います)。
</source>
        <translation>Usage: zavtool play FILE [--out NAME] [--port N=NAME]... [--from MEASURE]
                    [--verbose]

Plays the SMF and shows the measure playing. Ctrl+C stops it, silencing every
sounding note before it ends.

  --out NAME       the output device of tracks without a port and of ports not
                   listed (the default output)
  --port N=NAME    the output device of port N (0 to 127); may be repeated.
                   A port whose NAME is empty stays silent.
  --from MEASURE   the measure to start from (from 0, numbered as on screen)
  --verbose        also show details, such as the playback thread&apos;s priority

Devices are named (zavtool devices lists them). What is not given follows
[Midi Device] in the settings file zav.ini, shared with the editor: the one in
the folder ZAV_CONFIG_DIR, else in ~/.config/zav (XDG_CONFIG_HOME/zav) (or a
zav.ini in zavtool&apos;s own folder, when there is one).
</translation>
    </message>
    <message>
        <source>先送り: %.1f ms
</source>
        <translation>Send-ahead: %.1f ms
</translation>
    </message>
    <message>
        <source>演奏中に JACK の音切れ (xrun) が %llu 回ありました
</source>
        <translation>JACK dropouts (xruns) during playback: %llu
</translation>
    </message>
    <message>
        <source>ノートをグリッドに合わせる (クオンタイズ)</source>
        <translation>move notes to a grid (quantize)</translation>
    </message>
    <message>
        <source>使い方: zavtool quantize IN -o OUT [--grid 1/16] [--strength P] [--swing P]
                        [--what start|both|length] [--window P]
                        [--tracks A-B] [--measures M1-M2]

SMF IN のノートをグリッドに寄せて OUT に保存します (OUT は書き込みがすべて成功した
ときにだけ置き換えられます)。グリッドは小節ごとに小節の頭から数えます。

  --grid G            1/4, 1/8, 1/16, 1/32, 1/64; 三連符は 1/8t のように t を付ける
                      (既定: 1/16)
  --strength P        グリッドへ寄せる割合 0..100 % (既定: 100)
  --swing P           二つ目ごとのグリッドを遅らせる 0..100 % (100 で三連符の位置;
                      既定: 0)
  --what W            start: 開始位置 (長さはそのまま), both: 開始位置と長さ,
                      length: 長さのみ (既定: start)
  --window P          グリッドから ±P % (グリッドの幅に対して) 以内のノートだけ動かす
                      1..100 (既定: 100 = すべて)
  --tracks A-B        トラック番号 A から B まで (0 から数える; 一つなら A; 既定: 全部)
  --measures M1-M2    小節 M1 の頭から小節 M2 の次の小節の頭まで (0 から数える;
                      既定: 曲全体)
</source>
        <translation>Usage: zavtool quantize IN -o OUT [--grid 1/16] [--strength P] [--swing P]
                        [--what start|both|length] [--window P]
                        [--tracks A-B] [--measures M1-M2]

Moves the notes of the SMF IN towards a grid and saves the result to OUT (OUT
is replaced only when the whole write succeeded). The grid counts from the
start of each measure.

  --grid G            1/4, 1/8, 1/16, 1/32, 1/64; a t for triplets, as in 1/8t
                      (default: 1/16)
  --strength P        how far notes move to the grid, 0..100 % (default: 100)
  --swing P           delay every second grid line, 0..100 % (100: the triplet
                      position; default: 0)
  --what W            start: note starts (lengths kept), both: starts and
                      lengths, length: lengths only (default: start)
  --window P          move only notes within ±P % (of the grid spacing) of the
                      grid, 1..100 (default: 100 = all)
  --tracks A-B        tracks A to B (counted from 0; A for one; default: all)
  --measures M1-M2    from the start of measure M1 to the start of the measure
                      after M2 (counted from 0; default: the whole song)
</translation>
    </message>
    <message>
        <source>--grid は 1/4, 1/8, 1/16, 1/32, 1/64 (三連符は 1/8t など) です: </source>
        <translation>--grid is 1/4, 1/8, 1/16, 1/32 or 1/64 (triplets as 1/8t and so on): </translation>
    </message>
    <message>
        <source> には整数を指定してください: </source>
        <translation> needs a whole number: </translation>
    </message>
    <message>
        <source>--what は start, both, length のどれかです: </source>
        <translation>--what is start, both or length: </translation>
    </message>
    <message>
        <source>MIDI 入力の演奏を録音して SMF に保存する</source>
        <translation>record a performance from a MIDI input into an SMF</translation>
    </message>
    <message>
        <source>使い方: zavtool record -o OUT --in DEVICE [--tempo BPM] [--timesig N/D]
                      [--resolution TICKS] [--duration SECONDS]
                      [--metronome] [--count-in M] [--click-out DEVICE]

MIDI 入力 DEVICE (zavtool devices の名前) で受けた演奏を、受けた時刻のとおりに
ティックに置いて OUT に保存します。ノート (ベロシティと長さ)、コントロール
チェンジ、ピッチベンド、プレッシャー、プログラムチェンジ、システムエクスクルーシブ
を録り、アクティブセンシングとクロックは録りません。--duration がなければ Ctrl+C
で終わります。OUT はすべて書けたときにだけ置き換えます。

  --tempo BPM         テンポ (既定: 120; 小数可)
  --timesig N/D       拍子 (既定: 4/4)
  --resolution TICKS  四分音符あたりのティック数 1..32767 (既定: 480)
  --duration SECONDS  録音する秒数 (小数可)
  --metronome         拍ごとにクリックを鳴らす
  --count-in M        録音の前に M 小節 (0..2) のカウントを鳴らす (--metronome
                      がなくても; 既定: 0)
  --click-out DEVICE  クリックの出力 (既定: 設定の出力、なければ ZAV Synth)
</source>
        <translation>Usage: zavtool record -o OUT --in DEVICE [--tempo BPM] [--timesig N/D]
                      [--resolution TICKS] [--duration SECONDS]
                      [--metronome] [--count-in M] [--click-out DEVICE]

Records what the MIDI input DEVICE (a name from zavtool devices) receives,
placing each message at the tick of the time it arrived, and saves it to OUT.
Notes (velocity and length), control changes, pitch bends, pressure, program
changes and system exclusive are recorded; active sensing and clock are not.
Without --duration, Ctrl+C ends it. OUT is replaced only when all of it was
written.

  --tempo BPM         tempo (default: 120; decimals allowed)
  --timesig N/D       time signature (default: 4/4)
  --resolution TICKS  ticks per quarter note, 1..32767 (default: 480)
  --duration SECONDS  seconds to record (decimals allowed)
  --metronome         click on every beat
  --count-in M        count in M measures (0..2) before recording (even without
                      --metronome; default: 0)
  --click-out DEVICE  the output of the clicks (default: the output in the
                      settings, else ZAV Synth)
</translation>
    </message>
    <message>
        <source>ファイルは -o で指定してください</source>
        <translation>Give the file with -o</translation>
    </message>
    <message>
        <source>MIDI 入力デバイスを --in で指定してください</source>
        <translation>Give the MIDI input device with --in</translation>
    </message>
    <message>
        <source>--tempo は 1 から 1000 の数です: </source>
        <translation>--tempo is a number from 1 to 1000: </translation>
    </message>
    <message>
        <source>--timesig は N/D (D は 1, 2, 4, ... 128) の形です: </source>
        <translation>--timesig is N/D (D is 1, 2, 4, ... 128): </translation>
    </message>
    <message>
        <source>--resolution は 1 から 32767 です: </source>
        <translation>--resolution is 1 to 32767: </translation>
    </message>
    <message>
        <source>--duration は 0 より大きい秒数です: </source>
        <translation>--duration is a number of seconds above 0: </translation>
    </message>
    <message>
        <source>--count-in は 0, 1, 2 のどれかです: </source>
        <translation>--count-in is 0, 1 or 2: </translation>
    </message>
    <message>
        <source>zavtool record: MIDI 入力デバイスが見つかりません: %s
</source>
        <translation>zavtool record: MIDI input device not found: %s
</translation>
    </message>
    <message>
        <source>zavtool record: %s: MIDI 入力デバイスが使用できません (%s)
</source>
        <translation>zavtool record: %s: the MIDI input device cannot be used (%s)
</translation>
    </message>
    <message>
        <source>zavtool record: メトロノームを鳴らせません: %s
</source>
        <translation>zavtool record: cannot sound the metronome: %s
</translation>
    </message>
    <message>
        <source>zavtool record: 録音を始められません
</source>
        <translation>zavtool record: cannot start recording
</translation>
    </message>
    <message>
        <source>録音: %s (%s)
</source>
        <translation>Recording: %s (%s)
</translation>
    </message>
    <message>
        <source>zavtool record: 警告: 受け取りきれなかったメッセージが %llu 個あります
</source>
        <translation>zavtool record: warning: messages dropped (too much input): %llu
</translation>
    </message>
    <message>
        <source>zavtool record: 警告: 一時ファイルに書けないのでメモリに置きました (%s)
</source>
        <translation>zavtool record: warning: the take is kept in memory, as the temporary file cannot be written (%s)
</translation>
    </message>
    <message>
        <source>zavtool record: 録音をトラックに入れられません
</source>
        <translation>zavtool record: cannot put the take into the track
</translation>
    </message>
    <message>
        <source>zavtool record: MIDI 入力デバイス %s が見つからなくなりました。それまでの録音を保存しました
</source>
        <translation>zavtool record: MIDI input device %s is gone. The take so far has been saved
</translation>
    </message>
    <message>
        <source>%s録音したイベント: %llu
</source>
        <translation>%sEvents recorded: %llu
</translation>
    </message>
    <message>
        <source>録音を止めました。</source>
        <translation>Recording stopped. </translation>
    </message>
</context>
</TS>
