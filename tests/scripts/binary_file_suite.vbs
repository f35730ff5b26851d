' The binary file object as a script sees it, through the real script host:
'
'     cscript //nologo binary_file_suite.vbs <scratch folder>
'
' Prints "ok - ..." or "not ok - ..." for each check, then a summary, and
' quits with 1 if any check failed. The host prints nothing of its own when
' a script stops on an error, so everything runs under On Error Resume Next
' and each check reports the error that stopped its work.
'
' The expected bytes assume the ANSI code page 1252 (the runner sets it).
'
' What this host's VBScript lacks shapes the helpers: ChrW, AscW, AscB, MidB
' and LenB fail with error 445, a byte array cannot be indexed or passed to
' LBound/UBound, and script files are read in the ANSI code page only. So
' text beyond code page 1252 is built, and files and byte arrays are turned
' into hexadecimal, through Scripting.FileSystemObject: in its ASCII mode
' each byte of a file is one code page 1252 character, and Asc and Chr map
' all 256 of them both ways; in its Unicode mode a file is UTF-16LE.
Option Explicit
On Error Resume Next

Const ForReading = 1
Const AsAscii = 0
Const AsUnicode = -1
' VarType of a byte array: vbArray + vbByte.
Const ByteArrayType = 8209
' What Err.Number holds when a method returns E_INVALIDARG: VBScript turns
' that code into its own run-time error 5.
Const InvalidProcedureCall = 5
Const BF_E_OPENFILE = &H800402BC

Dim fso, scratch, passed, failed, actual
Set fso = CreateObject("Scripting.FileSystemObject")
passed = 0
failed = 0

Sub Report(ok, name, detail)
    If ok Then
        passed = passed + 1
        WScript.Echo "ok - " & name
    Else
        failed = failed + 1
        WScript.Echo "not ok - " & name & " (" & detail & ")"
    End If
End Sub

' Checks a value computed since the last check: an error on the way fails
' the check, whatever the value.
Sub Expect(actual, expected, name)
    If Err.Number <> 0 Then
        Report False, name, "error " & Err.Number & " (0x" & Hex(Err.Number) & "): " & Err.Description
    Else
        Report actual = expected, name, "got [" & actual & "], expected [" & expected & "]"
    End If
    Err.Clear
End Sub

' The helpers below have no error handler of their own: an error ends them
' and is left in Err for the caller's next check.

Function PathOf(relative)
    PathOf = fso.BuildPath(scratch, relative)
End Function

Function TwoDigits(value)
    TwoDigits = Right("0" & Hex(value), 2)
End Function

' The bytes of a file, read without the object, as "41 00 ...".
Function HexOfFile(path)
    Dim size, stream, text, i, result
    size = fso.GetFile(path).Size
    result = ""
    If size > 0 Then
        Set stream = fso.OpenTextFile(path, ForReading, False, AsAscii)
        text = stream.Read(size)
        stream.Close
        For i = 1 To Len(text)
            result = result & " " & TwoDigits(Asc(Mid(text, i, 1)))
        Next
    End If
    HexOfFile = Mid(result, 2)
End Function

' Writes the bytes given as "41 00 ..." to a file, without the object.
Sub WriteHexFile(path, bytes)
    Dim stream, text, value
    text = ""
    If bytes <> "" Then
        For Each value In Split(bytes, " ")
            text = text & Chr(CInt("&H" & value))
        Next
    End If
    Set stream = fso.CreateTextFile(path, True, False)
    stream.Write text
    stream.Close
End Sub

' A text from its UTF-16 code units, given as "0041 20AC ...".
Function TextOf(units)
    Dim bytes, unit, stream
    bytes = ""
    For Each unit In Split(units, " ")
        bytes = bytes & " " & Mid(unit, 3, 2) & " " & Left(unit, 2)
    Next
    WriteHexFile PathOf("units.tmp"), Mid(bytes, 2)
    Set stream = fso.OpenTextFile(PathOf("units.tmp"), ForReading, False, AsUnicode)
    TextOf = stream.ReadAll
    stream.Close
End Function

' The bytes of a string's UTF-16LE form, as "41 00 ...": the Unicode mode
' writes a mark first, which is dropped.
Function HexOfUtf16(text)
    Dim stream
    Set stream = fso.CreateTextFile(PathOf("utf16.tmp"), True, True)
    stream.Write text
    stream.Close
    HexOfUtf16 = Mid(HexOfFile(PathOf("utf16.tmp")), 7)
End Function

' A string's UTF-16 code units, as "6253 5F00 ...".
Function UnitsOf(text)
    Dim bytes, i, result
    bytes = Split(HexOfUtf16(text), " ")
    result = ""
    For i = 0 To Len(text) - 1
        result = result & " " & bytes(2 * i + 1) & bytes(2 * i)
    Next
    UnitsOf = Mid(result, 2)
End Function

' The bytes of a byte array. CStr packs the array into a string, two bytes
' to a character; an odd last byte stays in the string's byte length, and
' the Unicode mode writes that length whole.
Function HexOfBytes(bytes)
    HexOfBytes = HexOfUtf16(CStr(bytes))
End Function

Function AllByteValues()
    Dim i, result
    result = ""
    For i = 0 To 255
        result = result & " " & TwoDigits(i)
    Next
    AllByteValues = Mid(result, 2)
End Function

' ---------------------------------------------------------------------------

If WScript.Arguments.Count <> 1 Then
    WScript.Echo "not ok - usage: cscript //nologo binary_file_suite.vbs <scratch folder>"
    WScript.Quit 1
End If
scratch = fso.GetAbsolutePathName(WScript.Arguments(0))
If Not fso.FolderExists(scratch) Then fso.CreateFolder scratch

' Both programmatic identifiers lead to the class, late bound through its
' type information.
Dim progId, created, file
For Each progId In Array("Brindlemoss.BinaryFile", "Brindlemoss.BinaryFile.1")
    Set created = Nothing
    Set created = CreateObject(progId)
    ' TypeName of Nothing brings this host down.
    If created Is Nothing Then actual = "Nothing" Else actual = TypeName(created)
    Expect actual, "IBinaryFile", "CreateObject(""" & progId & """) gives an IBinaryFile"
Next
Set file = CreateObject("Brindlemoss.BinaryFile")
Err.Clear

' WriteString in each encoding, and without one; the file's bytes as read
' by another reader, then as Read gives them.
Dim text, cases, row, index, name, bytes
text = TextOf("0041 20AC D83D DE00") ' A, euro sign, grinning face (beyond the BMP)
actual = Empty
actual = UnitsOf(text)
Expect actual, "0041 20AC D83D DE00", "the text to write is built from its code units"
cases = Array( _
    Array("without a type (UTF-8)", Empty, "EF BB BF 41 E2 82 AC F0 9F 98 80"), _
    Array("with type 0 (ANSI code page)", 0, "41 80 3F 3F"), _
    Array("with type 1 (UTF-8)", 1, "EF BB BF 41 E2 82 AC F0 9F 98 80"), _
    Array("with type 2 (UTF-16LE)", 2, "FF FE 41 00 AC 20 3D D8 00 DE"), _
    Array("with type 3 (UTF-16BE)", 3, "FE FF 00 41 20 AC D8 3D DE 00"), _
    Array("with type 4 (UTF-32LE)", 4, "FF FE 00 00 41 00 00 00 AC 20 00 00 00 F6 01 00"), _
    Array("with type 5 (UTF-32BE)", 5, "00 00 FE FF 00 00 00 41 00 00 20 AC 00 01 F6 00"))
index = 0
For Each row In cases
    ' Each into a folder that does not exist yet.
    index = index + 1
    name = PathOf("text\" & index & "\written.txt")
    If IsEmpty(row(1)) Then
        file.WriteString name, text
    Else
        file.WriteString name, text, row(1)
    End If
    actual = Empty
    actual = HexOfFile(name)
    Expect actual, row(2), "WriteString " & row(0) & " writes " & row(2)

    bytes = Empty
    bytes = file.Read(name)
    actual = Empty
    actual = VarType(bytes) & ": " & HexOfBytes(bytes)
    Expect actual, ByteArrayType & ": " & row(2), "Read of what WriteString " & row(0) & " wrote gives those bytes as a byte array"
Next

' Read then Write: the array comes back as a variable (a reference to a
' variant), as an expression's value, and as the call's own result.
Dim sources, source, copy, form
sources = Array( _
    Array("all 256 byte values", AllByteValues()), _
    Array("an odd count of bytes", "41 80 E9"), _
    Array("no bytes", ""))
For Each source In sources
    name = PathOf("round trip\" & source(0) & ".bin")
    If Not fso.FolderExists(PathOf("round trip")) Then fso.CreateFolder PathOf("round trip")
    WriteHexFile name, source(1)
    For Each form In Array("in a variable", "as an expression", "as the call's result")
        copy = PathOf("round trip\" & source(0) & ", " & form & ".bin")
        bytes = Empty
        Select Case form
            Case "in a variable"
                bytes = file.Read(name)
                file.Write copy, bytes
            Case "as an expression"
                bytes = file.Read(name)
                file.Write copy, (bytes)
            Case "as the call's result"
                file.Write copy, file.Read(name)
        End Select
        actual = Empty
        actual = HexOfFile(copy)
        Expect actual, source(1), "Read then Write of " & source(0) & ", passed " & form & ", copies the file"
    Next
Next

' Write makes every missing folder above the file.
name = PathOf("new\nested\deeper\bytes.bin")
bytes = Empty
bytes = file.Read(PathOf("round trip\all 256 byte values.bin"))
file.Write name, bytes
actual = Empty
actual = fso.FolderExists(PathOf("new\nested\deeper"))
Expect actual, True, "Write creates the missing folders new\nested\deeper"
actual = Empty
actual = HexOfFile(name)
Expect actual, AllByteValues(), "Write into new folders stores all 256 byte values"

' A missing file: the code, and the error object's source and message.
Dim number, errorSource, description
bytes = Empty
bytes = file.Read(PathOf("missing\none.bin"))
number = Err.Number
errorSource = Err.Source
description = Err.Description
Err.Clear
Expect "0x" & Hex(number), "0x" & Hex(BF_E_OPENFILE), "Read of a missing file fails with BF_E_OPENFILE"
Expect errorSource, "IBinaryFile", "the failure's source is IBinaryFile"
actual = Empty
actual = UnitsOf(description)
Expect actual, "6253 5F00 6587 4EF6 5931 8D25", "the failure's description is the fixed message"

' Anything but a byte array is refused, and no file is made.
Dim refused
refused = Array( _
    Array("a string", "text"), _
    Array("a number", 5), _
    Array("an array of variants", Array(1, 2)), _
    Array("Empty", Empty))
For Each row In refused
    name = PathOf("refused\" & row(0) & ".bin")
    file.Write name, row(1)
    number = Err.Number
    Err.Clear
    Expect number, InvalidProcedureCall, "Write of " & row(0) & " is refused as an invalid argument"
    actual = Empty
    actual = fso.FileExists(name)
    Expect actual, False, "Write of " & row(0) & " leaves no file"
Next

WScript.Echo "# " & passed & " passed, " & failed & " failed"
If failed > 0 Then WScript.Quit 1
WScript.Quit 0
