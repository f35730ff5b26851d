// Prints, for each result code that a script can provoke, the name of the
// code and what JScript's e.number shows for it:
//     cscript //nologo host_codes.js <scratch folder> <file of 2 GiB>
var folder = WScript.Arguments(0);
var huge = WScript.Arguments(1);
var file = new ActiveXObject("Brindlemoss.BinaryFile");

function show(name, call) {
    try {
        call();
        WScript.Echo(name + " no error");
    } catch (e) {
        WScript.Echo(name + " " + e.number);
    }
}

show("BF_E_OPENFILE", function () { file.Read(folder + "\\missing.bin"); });
file.WriteString(folder + "\\plain.txt", "a file where a folder is wanted");
show("BF_E_CREATE", function () { file.WriteString(folder + "\\plain.txt\\below\\x.txt", "x"); });
show("BF_E_WRITEFILE", function () { file.WriteString(folder + "\\lone.txt", "\uD800", 4); });
show("E_INVALIDARG", function () { file.Write(folder + "\\x.bin", "not bytes"); });
show("E_OUTOFMEMORY", function () { file.Read(huge); });
show("DISP_E_TYPEMISMATCH", function () { file.WriteString(folder + "\\x.txt", "x", "two"); });
show("class not registered", function () { new ActiveXObject("Brindlemoss.NoSuchClass"); });
