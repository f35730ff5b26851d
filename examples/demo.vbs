' Brindlemoss demo: writes a text in each of the six encodings and a file of
' all 256 byte values into a new nested folder under %TEMP%, reads every
' file back and prints its size and first bytes, then shows a failure.
'
'     regsvr32 Brindlemoss.dll   (x64\ for 64-bit hosts, x86\ for 32-bit ones)
'     cscript //nologo demo.vbs
'
' It also runs under Wine, whose VBScript lacks ChrW, AscW, LenB, AscB and
' MidB and cannot index a byte array: the helpers at the end use those where
' they work and otherwise go through Scripting.FileSystemObject.
Option Explicit

' Wine's cscript prints nothing when a script stops on an error, so the demo
' catches errors and reports them itself.
On Error Resume Next

Const BF_E_OPENFILE = &H800402BC

Dim fso, file, folder, text, names, encoding, name, bytes, i, staging
Set fso = CreateObject("Scripting.FileSystemObject")
Set file = CreateObject("Brindlemoss.BinaryFile")
Check "CreateObject(""Brindlemoss.BinaryFile"")"

' A process loads the DLL of its own architecture, which Windows gives each
' process as PROCESSOR_ARCHITECTURE (x86 for a 32-bit one, on 64-bit Windows
' too). The host's folder would not tell: a copied host runs from anywhere,
' and 32-bit Windows keeps its 32-bit hosts in System32.
Dim architecture
architecture = WScript.CreateObject("WScript.Shell").Environment("Process")("PROCESSOR_ARCHITECTURE")
Select Case UCase(architecture)
    Case "X86"
        WScript.Echo "Served by the x86 DLL in the 32-bit script host " & WScript.FullName
    Case "AMD64"
        WScript.Echo "Served by the x64 DLL in the 64-bit script host " & WScript.FullName
    Case Else
        WScript.Echo "Served in the " & architecture & " script host " & WScript.FullName
End Select
Check "telling the host's architecture"

' The temporary folder, %TEMP%. (Wine's WScript.Shell gives the result of
' ExpandEnvironmentStrings with its terminating zero, which hides whatever
' is appended.)
folder = fso.GetSpecialFolder(2) & "\brindlemoss-demo\" & _
    Year(Now) & Right("0" & Month(Now), 2) & Right("0" & Day(Now), 2) & "-" & _
    Right("0" & Hour(Now), 2) & Right("0" & Minute(Now), 2) & Right("0" & Second(Now), 2) & _
    "\nested\folder"
WScript.Echo "Folder (made by the first write): " & folder
WScript.Echo ""

WScript.Echo "The text A, euro sign, grinning face (U+0041 U+20AC U+1F600) in six encodings:"
text = TextOfUnits(Array(&H41, &H20AC, &HD83D, &HDE00))
Check "building the text"
names = Array("ANSI code page", "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE")
For encoding = 0 To 5
    name = folder & "\text-" & encoding & ".txt"
    file.WriteString name, text, encoding
    Check "WriteString " & name
    ShowFile name, encoding & " " & names(encoding)
Next
name = folder & "\text-default.txt"
file.WriteString name, text
Check "WriteString " & name
ShowFile name, "no type (UTF-8)"
WScript.Echo ""

' A script cannot make a byte array of its own; Read gives one. Every byte
' is a character of a single-byte ANSI code page such as 1252, so the ANSI
' encoding of Chr(0) to Chr(255) stages the 256 values.
WScript.Echo "All 256 byte values, read from a staging file and written with Write:"
text = ""
For i = 0 To 255
    text = text & Chr(i)
Next
staging = folder & "\staging.bin"
file.WriteString staging, text, 0
bytes = file.Read(staging)
Check "staging the bytes"
name = folder & "\bytes\all-values.bin"
file.Write name, bytes
Check "Write " & name
ShowFile name, "bytes\all-values.bin"
WScript.Echo ""

WScript.Echo "A failure: Read of a file that does not exist:"
Dim number, source, description
bytes = file.Read(folder & "\missing.bin")
number = Err.Number
source = Err.Source
description = Err.Description
Err.Clear
If number <> BF_E_OPENFILE Then
    WScript.Echo "  unexpected: Err.Number = 0x" & Hex(number)
    WScript.Quit 1
End If
WScript.Echo "  Err.Number:      0x" & Hex(number) & " (BF_E_OPENFILE)"
WScript.Echo "  Err.Source:      " & source
WScript.Echo "  Err.Description: " & description
' A console without Chinese shows the message as question marks.
WScript.Echo "  code points:     " & CodePointsOf(description) & " (""open file failed"")"
Check "showing the failure"
WScript.Quit 0

' ---------------------------------------------------------------------------

Sub Check(what)
    If Err.Number <> 0 Then
        WScript.Echo "FAILED: " & what & ": error 0x" & Hex(Err.Number) & " " & Err.Description
        WScript.Quit 1
    End If
End Sub

Sub ShowFile(name, label)
    Dim values, line, i
    On Error Resume Next
    values = ByteValues(file.Read(name))
    Check "Read " & name
    On Error GoTo 0
    line = "  " & Left(label & Space(22), 22) & Right(Space(3) & (UBound(values) + 1), 3) & " bytes:"
    For i = 0 To UBound(values)
        If i = 16 Then
            line = line & " ..."
            Exit For
        End If
        line = line & " " & Right("0" & Hex(values(i)), 2)
    Next
    WScript.Echo line
End Sub

' The bytes of a byte array, as an array of numbers.
Function ByteValues(bytes)
    Dim count, values, i
    On Error Resume Next
    count = LenB(bytes)
    If Err.Number = 0 Then
        On Error GoTo 0
        If count = 0 Then
            ByteValues = Array()
            Exit Function
        End If
        ReDim values(count - 1)
        For i = 1 To count
            values(i - 1) = AscB(MidB(bytes, i, 1))
        Next
        ByteValues = values
        Exit Function
    End If
    On Error GoTo 0
    ' CStr keeps the bytes, two to a character; a Unicode text file holds
    ' them behind its two-byte mark, and the ASCII mode reads each back as one
    ' character of the ANSI code page.
    ByteValues = FileByteValues(Utf16File(CStr(bytes)), 2)
End Function

' The UTF-16 code units of a text, as "U+6253 U+5F00 ...", with each
' surrogate pair joined into its code point.
Function CodePointsOf(text)
    Dim units, result, i, high
    units = Utf16Units(text)
    result = ""
    i = 0
    Do While i <= UBound(units)
        If units(i) >= &HD800& And units(i) < &HDC00& And i < UBound(units) Then
            high = units(i)
            i = i + 1
            result = result & " U+" & Hex((high - &HD800&) * &H400& + (units(i) - &HDC00&) + &H10000)
        Else
            result = result & " U+" & Right("000" & Hex(units(i)), 4)
        End If
        i = i + 1
    Loop
    CodePointsOf = Mid(result, 2)
End Function

Function Utf16Units(text)
    Dim units, bytes, i
    If Len(text) = 0 Then
        Utf16Units = Array()
        Exit Function
    End If
    On Error Resume Next
    i = AscW(text)
    If Err.Number = 0 Then
        On Error GoTo 0
        ReDim units(Len(text) - 1)
        For i = 1 To Len(text)
            units(i - 1) = AscW(Mid(text, i, 1)) And &HFFFF&
        Next
        Utf16Units = units
        Exit Function
    End If
    On Error GoTo 0
    bytes = FileByteValues(Utf16File(text), 2)
    ReDim units(Len(text) - 1)
    For i = 0 To Len(text) - 1
        units(i) = bytes(2 * i) + 256 * bytes(2 * i + 1)
    Next
    Utf16Units = units
End Function

Function TextOfUnits(units)
    Dim result, unit, stream, name
    On Error Resume Next
    result = ChrW(&H41)
    If Err.Number = 0 Then
        On Error GoTo 0
        result = ""
        For Each unit In units
            result = result & ChrW(unit And &HFFFF&)
        Next
        TextOfUnits = result
        Exit Function
    End If
    On Error GoTo 0
    ' Each code unit as its two bytes in the ANSI code page, written in ASCII
    ' mode and read back as UTF-16LE.
    result = ""
    For Each unit In units
        unit = unit And &HFFFF&
        result = result & Chr(unit And &HFF) & Chr(unit \ &H100)
    Next
    name = fso.BuildPath(fso.GetSpecialFolder(2), fso.GetTempName())
    Set stream = fso.CreateTextFile(name, True, False)
    stream.Write result
    stream.Close
    Set stream = fso.OpenTextFile(name, 1, False, -1)
    TextOfUnits = stream.ReadAll
    stream.Close
    fso.DeleteFile name
End Function

' A new temporary file holding the text as UTF-16LE behind its mark.
Function Utf16File(text)
    Dim stream
    Utf16File = fso.BuildPath(fso.GetSpecialFolder(2), fso.GetTempName())
    Set stream = fso.CreateTextFile(Utf16File, True, True)
    stream.Write text
    stream.Close
End Function

' The bytes of a file after the first skip, as an array of numbers; the
' file is deleted.
Function FileByteValues(name, skip)
    Dim size, stream, text, values, i
    size = fso.GetFile(name).Size
    text = ""
    If size > 0 Then
        Set stream = fso.OpenTextFile(name, 1, False, 0)
        text = stream.Read(size)
        stream.Close
    End If
    fso.DeleteFile name
    If Len(text) <= skip Then
        FileByteValues = Array()
        Exit Function
    End If
    ReDim values(Len(text) - skip - 1)
    For i = skip + 1 To Len(text)
        values(i - skip - 1) = Asc(Mid(text, i, 1))
    Next
    FileByteValues = values
End Function
