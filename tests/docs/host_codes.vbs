' Prints, for each result code that a script can provoke, the name of the
' code and what VBScript's Err.Number shows for it:
'     cscript //nologo host_codes.vbs <scratch folder> <file of 2 GiB>
Option Explicit
On Error Resume Next
Dim folder, file, bytes, huge
folder = WScript.Arguments(0)
huge = WScript.Arguments(1)
Set file = CreateObject("Brindlemoss.BinaryFile")

Sub Show(name)
    WScript.Echo name & " " & Err.Number
    Err.Clear
End Sub

bytes = file.Read(folder & "\missing.bin")
Show "BF_E_OPENFILE"
file.WriteString folder & "\plain.txt", "a file where a folder is wanted"
file.WriteString folder & "\plain.txt\below\x.txt", "x"
Show "BF_E_CREATE"
bytes = file.Read(folder & "\plain.txt")
file.Write "Z:\dev\full", bytes
Show "BF_E_WRITEFILE"
file.Write folder & "\x.bin", "not bytes"
Show "E_INVALIDARG"
bytes = file.Read(huge)
Show "E_OUTOFMEMORY"
file.WriteString folder & "\x.txt", "x", "two"
Show "DISP_E_TYPEMISMATCH"
Set bytes = CreateObject("Brindlemoss.NoSuchClass")
Show "class not registered"
