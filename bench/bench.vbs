' The script host's side of the bench: BinaryFile against the script
' runtime's own file object doing the same, in short batches that take turns.
'   cscript //nologo bench.vbs FOLDER ROUNDS
' FOLDER holds script-read.txt (1 KiB); the writes go to script-bf.txt and
' script-fso.txt there. Prints "read-batch N" and "write-batch N", then
' "start", then one line as each batch ends, naming it:
'   bf-read       N times  bytes = bf.Read(f)
'   fso-read      N times  text = fso.OpenTextFile(f).ReadAll
'   fso-open      N times  the file object's open and close alone, nothing
'                          read: the file system's share of any script's read
'   empty-read    N times  the loop itself
'   bf-write, fso-write, empty-write   the same for a 1024-character text,
'                          UTF-16LE behind its mark
' and "done". The bench times the batches by the lines' arrival: Timer
' steps by a few milliseconds, too coarse for batches this short.
Option Explicit

Dim folder, rounds, bf, fso, source, bfTarget, fsoTarget, text, readBatch, writeBatch, round, turn

folder = WScript.Arguments(0)
rounds = CLng(WScript.Arguments(1))
source = folder & "\script-read.txt"
bfTarget = folder & "\script-bf.txt"
fsoTarget = folder & "\script-fso.txt"
Set bf = CreateObject("Brindlemoss.BinaryFile")
Set fso = CreateObject("Scripting.FileSystemObject")

text = ""
Do While Len(text) < 1024
    text = text & "The quick brown fox jumps over the lazy dog. "
Loop
text = Left(text, 1024)

Sub ReadWithBinaryFile(n)
    Dim i, bytes
    For i = 1 To n
        bytes = bf.Read(source)
    Next
End Sub

Sub ReadWithFso(n)
    Dim i, contents
    For i = 1 To n
        contents = fso.OpenTextFile(source).ReadAll
    Next
End Sub

Sub OpenWithFso(n)
    Dim i, stream
    For i = 1 To n
        ' Released before the next open: the file object shares nothing.
        Set stream = fso.OpenTextFile(source)
        Set stream = Nothing
    Next
End Sub

Sub WriteWithBinaryFile(n)
    Dim i
    For i = 1 To n
        bf.WriteString bfTarget, text, 2
    Next
End Sub

Sub WriteWithFso(n)
    Dim i
    For i = 1 To n
        fso.CreateTextFile(fsoTarget, True, True).Write text
    Next
End Sub

Sub EmptyLoop(n)
    Dim i, value
    For i = 1 To n
        value = i
    Next
End Sub

' A batch of about 50 ms, from the Timer: the smallest n whose batch takes
' 0.4 s or more, divided by 8.
Function BatchFor(kind)
    Dim n, start, elapsed
    n = 16
    Do
        start = Timer
        If kind = "read" Then
            ReadWithBinaryFile n
        Else
            WriteWithBinaryFile n
        End If
        elapsed = Timer - start
        If elapsed < 0 Then elapsed = elapsed + 86400
        If elapsed >= 0.4 Then Exit Do
        n = n * 2
    Loop
    BatchFor = n \ 8
End Function

Sub RunRead(which)
    If which = 0 Then
        ReadWithBinaryFile readBatch
        WScript.Echo "bf-read"
    ElseIf which = 1 Then
        ReadWithFso readBatch
        WScript.Echo "fso-read"
    ElseIf which = 2 Then
        OpenWithFso readBatch
        WScript.Echo "fso-open"
    Else
        EmptyLoop readBatch
        WScript.Echo "empty-read"
    End If
End Sub

Sub RunWrite(which)
    If which = 0 Then
        WriteWithBinaryFile writeBatch
        WScript.Echo "bf-write"
    ElseIf which = 1 Then
        WriteWithFso writeBatch
        WScript.Echo "fso-write"
    Else
        EmptyLoop writeBatch
        WScript.Echo "empty-write"
    End If
End Sub

Dim bytes, check, which
bytes = bf.Read(source)
If VarType(bytes) <> 8209 Then WScript.Quit 2
check = fso.OpenTextFile(source).ReadAll
If Len(check) <> 1024 Then WScript.Quit 3

readBatch = BatchFor("read")
writeBatch = BatchFor("write")
WScript.Echo "read-batch " & readBatch
WScript.Echo "write-batch " & writeBatch
WriteWithFso 1

' Every round runs each batch twice: in an order that starts from a
' different batch each round, then in its mirror, so that a drift of the
' machine's speed within the round weighs on every batch alike, and the two
' runs of one batch tell how far a batch differs from itself.
WScript.Echo "start"
For round = 0 To rounds - 1
    For turn = 0 To 7
        which = (round + turn) Mod 4
        If turn > 3 Then which = (round + 7 - turn) Mod 4
        RunRead which
    Next
    For turn = 0 To 5
        which = (round + turn) Mod 3
        If turn > 2 Then which = (round + 5 - turn) Mod 3
        RunWrite which
    Next
Next
WScript.Echo "done"
