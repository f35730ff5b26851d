// A thread in a single-threaded apartment of its own for the owner's life.
#pragma once

#include <objbase.h>

class Apartment {
public:
    Apartment() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~Apartment()
    {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    bool Entered() const { return SUCCEEDED(hr_); }

private:
    HRESULT hr_;
};
