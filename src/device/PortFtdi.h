#pragma once
// USB converters through libftdi1: every device of FTDI's vendor id 0x0403, whatever its
// product id; serial number and description come from the USB string descriptors.
#include "D2XXUnit.h"

class TFtdiPortBackend : public TPortBackend {
public:
    void List(std::vector<TPortEntry>& entries) override;
    int Open(const QByteArray& serial, std::unique_ptr<TPortDevice>& device) override;
};
