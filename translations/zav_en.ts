<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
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
    <name>RegularFile</name>
    <message>
        <source>通常のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
</context>
</TS>
