' Brindlemoss in a Windows Installer custom action, in VBScript: a text
' file written while the package installs. Store this file in the package's
' Binary table and name its function in the CustomAction table:
'
'     Binary:        Name ExampleAction, Data = this file
'     CustomAction:  Action WriteWithBrindlemoss, Type 6 (VBScript from the
'                    Binary table), Source ExampleAction, Target WriteNote
'
' and schedule the action (an immediate one, as here, reads the session's
' properties; a deferred one gets CustomActionData alone). The DLL must be
' registered by then, for the architecture of the installer that runs the
' action: the 64-bit installer for a 64-bit package, the 32-bit one for a
' 32-bit package. The action returns 1 on success and 3 to fail the
' installation.
Option Explicit

Function WriteNote()
    Dim file, target
    On Error Resume Next
    target = Session.Property("BRINDLEMOSS_NOTE")
    Set file = CreateObject("Brindlemoss.BinaryFile")
    If Err.Number = 0 Then
        file.WriteString target, "Installed " & Session.Property("ProductName") & " " & _
            Session.Property("ProductVersion"), 1
    End If
    If Err.Number <> 0 Then
        Session.Log "WriteNote: " & Hex(Err.Number) & " " & Err.Description & " writing " & target
        WriteNote = 3
        Exit Function
    End If
    WriteNote = 1
End Function
