// The binary file object through the real script host's JScript:
//
//     cscript //nologo binary_file_check.js <scratch folder>
//
// Prints "ok - ..." or "not ok - ..." for each check, then a summary, and
// quits with 1 if any check failed.
//
// This host's JScript takes a byte array from Read and can hold it in a
// variable or hand it on to Write, but any use of the value itself (typeof,
// a conversion, new VBArray) fails with E_NOTIMPL or "VBArray expected"; so
// the bytes are checked in the files, read through
// Scripting.FileSystemObject, whose ASCII mode maps each byte to its code
// page 1252 character (the runner sets that code page).

var ForReading = 1, AsAscii = 0;
var E_INVALIDARG = 0x80070057 | 0;
var BF_E_OPENFILE = 0x800402BC | 0;

// Code page 1252 between 0x80 and 0x9F; every other byte is the character
// of the same number.
var cp1252High =
    "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F" +
    "\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178";

var fso = new ActiveXObject("Scripting.FileSystemObject");
var passed = 0, failed = 0;

function report(ok, name, detail) {
    if (ok) {
        passed++;
        WScript.Echo("ok - " + name);
    } else {
        failed++;
        WScript.Echo("not ok - " + name + " (" + detail + ")");
    }
}

// Runs compute and compares its result; a thrown error fails the check.
function expect(name, compute, expected) {
    var actual;
    try {
        actual = compute();
    } catch (e) {
        report(false, name, "error 0x" + hex(e.number, 8) + ": " + e.description);
        return;
    }
    report(actual === expected, name, "got [" + actual + "], expected [" + expected + "]");
}

// The error that compute throws, as "0x........", or "no error".
function thrown(compute) {
    try {
        compute();
    } catch (e) {
        return "0x" + hex(e.number, 8);
    }
    return "no error";
}

function hex(value, digits) {
    var text = (value >>> 0).toString(16).toUpperCase();
    while (text.length < digits) text = "0" + text;
    return text;
}

function path(relative) { return fso.BuildPath(scratch, relative); }

function hexOfFile(name) {
    var size = fso.GetFile(name).Size, result = [];
    if (size == 0) return "";
    var stream = fso.OpenTextFile(name, ForReading, false, AsAscii);
    var text = stream.Read(size);
    stream.Close();
    for (var i = 0; i < text.length; i++) {
        var code = text.charCodeAt(i);
        result.push(hex(code < 0x100 ? code : 0x80 + cp1252High.indexOf(text.charAt(i)), 2));
    }
    return result.join(" ");
}

function writeHexFile(name, bytes) {
    var text = "", values = bytes == "" ? [] : bytes.split(" ");
    for (var i = 0; i < values.length; i++) {
        var value = parseInt(values[i], 16);
        text += value >= 0x80 && value < 0xA0 ? cp1252High.charAt(value - 0x80) : String.fromCharCode(value);
    }
    var stream = fso.CreateTextFile(name, true, false);
    stream.Write(text);
    stream.Close();
}

function unitsOf(text) {
    var result = [];
    for (var i = 0; i < text.length; i++) result.push(hex(text.charCodeAt(i), 4));
    return result.join(" ");
}

if (WScript.Arguments.length != 1) {
    WScript.Echo("not ok - usage: cscript //nologo binary_file_check.js <scratch folder>");
    WScript.Quit(1);
}
var scratch = fso.GetAbsolutePathName(WScript.Arguments.Item(0));
if (!fso.FolderExists(scratch)) fso.CreateFolder(scratch);

var progIds = ["Brindlemoss.BinaryFile", "Brindlemoss.BinaryFile.1"];
for (var i = 0; i < progIds.length; i++) {
    expect("new ActiveXObject(\"" + progIds[i] + "\") gives an object that writes", function () {
        var name = path("created by " + progIds[i] + ".txt");
        new ActiveXObject(progIds[i]).WriteString(name, "x", 0);
        return hexOfFile(name);
    }, "78");
}
var file;
try {
    file = new ActiveXObject("Brindlemoss.BinaryFile");
} catch (e) {
    report(false, "the object for the checks below is created", "error 0x" + hex(e.number, 8) + ": " + e.description);
    WScript.Echo("# " + passed + " passed, " + failed + " failed");
    WScript.Quit(1);
}

var text = "A\u20AC\uD83D\uDE00"; // A, euro sign, grinning face (beyond the BMP)
var cases = [
    {label: "without a type (UTF-8)", bytes: "EF BB BF 41 E2 82 AC F0 9F 98 80"},
    {label: "with type 3 (UTF-16BE)", type: 3, bytes: "FE FF 00 41 20 AC D8 3D DE 00"},
    {label: "with type 4 (UTF-32LE)", type: 4, bytes: "FF FE 00 00 41 00 00 00 AC 20 00 00 00 F6 01 00"}
];
for (var i = 0; i < cases.length; i++) {
    var row = cases[i];
    expect("WriteString " + row.label + " writes " + row.bytes, function () {
        var name = path("text\\" + i + "\\written.txt");
        if (row.type === undefined) file.WriteString(name, text);
        else file.WriteString(name, text, row.type);
        return hexOfFile(name);
    }, row.bytes);
}

var allBytes = [];
for (var value = 0; value < 256; value++) allBytes.push(hex(value, 2));
allBytes = allBytes.join(" ");
writeHexFile(path("all.bin"), allBytes);
expect("Read then Write of all 256 byte values, passed in a variable, copies the file", function () {
    var bytes = file.Read(path("all.bin"));
    file.Write(path("copy\\in a variable.bin"), bytes);
    return hexOfFile(path("copy\\in a variable.bin"));
}, allBytes);
expect("Read then Write of all 256 byte values, passed as the call's result, copies the file", function () {
    file.Write(path("copy\\as the call's result.bin"), file.Read(path("all.bin")));
    return hexOfFile(path("copy\\as the call's result.bin"));
}, allBytes);

var failure = null;
try {
    file.Read(path("missing\\none.bin"));
} catch (e) {
    failure = e;
}
expect("Read of a missing file throws BF_E_OPENFILE", function () {
    return failure ? "0x" + hex(failure.number, 8) : "no error";
}, "0x" + hex(BF_E_OPENFILE, 8));
expect("the failure's description is the fixed message", function () {
    return failure ? unitsOf(failure.description) : "no error";
}, "6253 5F00 6587 4EF6 5931 8D25");

// JScript sees the method's own code, where VBScript reports its error 5.
var refused = [
    {label: "a string", data: "text"},
    {label: "a number", data: 5},
    {label: "a JScript array", data: [1, 2, 3]}
];
for (var i = 0; i < refused.length; i++) {
    var row = refused[i], name = path("refused\\" + row.label + ".bin");
    expect("Write of " + row.label + " throws E_INVALIDARG and leaves no file", function () {
        return thrown(function () { file.Write(name, row.data); }) + (fso.FileExists(name) ? ", a file" : "");
    }, "0x" + hex(E_INVALIDARG, 8));
}

WScript.Echo("# " + passed + " passed, " + failed + " failed");
WScript.Quit(failed > 0 ? 1 : 0);
