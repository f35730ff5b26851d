// Brindlemoss from JScript: writes a text in two encodings and shows a Write
// that is refused.
//
//     regsvr32 Brindlemoss.dll
//     cscript //nologo example.js
//
// Read gives a byte array, which JScript reads through VBArray:
//     var bytes = new VBArray(file.Read(name)).toArray();
// Wine's JScript can pass such an array on to Write but not look inside it,
// so this example shows the sizes of the files instead.

var fso = new ActiveXObject("Scripting.FileSystemObject");
var file;
try {
    file = new ActiveXObject("Brindlemoss.BinaryFile");
} catch (e) {
    WScript.Echo("Cannot create Brindlemoss.BinaryFile (" + hex(e.number) + "): register Brindlemoss.dll first");
    WScript.Quit(1);
}
var folder = fso.BuildPath(fso.GetSpecialFolder(2), "brindlemoss-example");

function hex(value) {
    var text = (value >>> 0).toString(16).toUpperCase();
    while (text.length < 8) text = "0" + text;
    return "0x" + text;
}

var text = "A\u20AC\uD83D\uDE00"; // A, euro sign, grinning face
var utf8 = fso.BuildPath(folder, "utf-8.txt");
var utf16 = fso.BuildPath(folder, "utf-16le.txt");
file.WriteString(utf8, text);      // UTF-8, the default: EF BB BF, then 8 bytes
file.WriteString(utf16, text, 2);  // UTF-16LE: FF FE, then 8 bytes
WScript.Echo("Wrote " + utf8 + ": " + fso.GetFile(utf8).Size + " bytes");
WScript.Echo("Wrote " + utf16 + ": " + fso.GetFile(utf16).Size + " bytes");

// Write stores byte arrays only; a string is an invalid argument.
try {
    file.Write(fso.BuildPath(folder, "refused.bin"), "not a byte array");
    WScript.Echo("Write of a string was accepted");
    WScript.Quit(1);
} catch (e) {
    WScript.Echo("Write of a string is refused: " + hex(e.number) + " (E_INVALIDARG)");
}

// A failure of the file system carries its code and fixed message.
try {
    file.Read(fso.BuildPath(folder, "missing.bin"));
} catch (e) {
    var units = [];
    for (var i = 0; i < e.description.length; i++)
        units.push("U+" + e.description.charCodeAt(i).toString(16).toUpperCase());
    WScript.Echo("Read of a missing file: " + hex(e.number) + " (BF_E_OPENFILE), " + units.join(" "));
}
