' The release's install tests: creates the object by its programmatic
' identifier, writes a text, reads it back and writes the bytes again.
' Prints "ok" and the copy's size, or the step that failed.
On Error Resume Next
Set file = CreateObject("Brindlemoss.BinaryFile")
If Err.Number <> 0 Then WScript.Echo "create failed " & Hex(Err.Number) : WScript.Quit 1
file.WriteString "C:\roundtrip\text.txt", "roundtrip", 1
If Err.Number <> 0 Then WScript.Echo "WriteString failed " & Hex(Err.Number) : WScript.Quit 1
bytes = file.Read("C:\roundtrip\text.txt")
If Err.Number <> 0 Then WScript.Echo "Read failed " & Hex(Err.Number) : WScript.Quit 1
file.Write "C:\roundtrip\copy.bin", bytes
If Err.Number <> 0 Then WScript.Echo "Write failed " & Hex(Err.Number) : WScript.Quit 1
Set fso = CreateObject("Scripting.FileSystemObject")
WScript.Echo "ok " & fso.GetFile("C:\roundtrip\copy.bin").Size
