#include "binary_file_instance.h"

#include "binary_file.h"

Microsoft::WRL::ComPtr<IBinaryFile> MakeBinaryFile()
{
    Microsoft::WRL::ComPtr<IBinaryFile> file;
    CreateBinaryFileObject(nullptr, IID_IBinaryFile, reinterpret_cast<void**>(file.GetAddressOf()));
    return file;
}
