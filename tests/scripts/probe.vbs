' The drivers' script: creates the object by its programmatic identifier,
' writes the text given as the second argument in UTF-8 to the file named by
' the first and reads it back. Prints "ok" and the byte array's type name,
' or the step that failed.
On Error Resume Next
Set file = CreateObject("Brindlemoss.BinaryFile")
If Err.Number <> 0 Then
    WScript.Echo "CreateObject failed: " & Err.Number
    WScript.Quit 1
End If
file.WriteString WScript.Arguments(0), WScript.Arguments(1), 1
If Err.Number <> 0 Then
    WScript.Echo "WriteString failed: " & Err.Number
    WScript.Quit 1
End If
bytes = file.Read(WScript.Arguments(0))
If Err.Number <> 0 Then
    WScript.Echo "Read failed: " & Err.Number
    WScript.Quit 1
End If
WScript.Echo "ok " & TypeName(bytes)
