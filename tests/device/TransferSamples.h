/*
 * Shared helpers for building and comparing transfers. AddSeries appends a series whose every
 * field fits its width, plus a chosen number of generated samples. Describe turns a transfer into
 * text so that two transfers compare as one string, and a mismatch shows the differing line.
 * Decode runs an image through a TXxStream into TXxInformation::CreateFromStream.
 */
#pragma once
// Sample transfers for the tests of the image builder and of tamvik-cli decode.
#include "device/XxDatas.h"
#include "device/XxStreams.h"

#include <memory>

namespace TransferSamples {
// Every member the image carries, one line per object, for comparing two transfers.
inline QByteArray Describe(const TXxInformation& info) {
    // BlockCount and DeviceTime are not part of the text, so only the ident lines, the device
    // number, the series and the samples are compared.
    QByteArray d = info.Line1 + '|' + info.Line2 + '|' + info.Line3 + '|' + info.Line4 + '|' +
                   QByteArray::number(info.DeviceNumber) + '\n';
    for (qsizetype i = 0; i < info.TableCount(); ++i) {
        const TXxTable& t = info.Tables(i);
        d += QByteArray(1, t.MasTP) + '|' + t.Day + '|' + t.Month + '|' + t.Year + '|' + t.Hour + '|' + t.Minute + '|' +
             t.Interval + '|' + QByteArray(1, t.GasTP) + '|' + t.TimeSollHours + '|' + t.TimeSollMinutes + '|' +
             t.TimeSollSeconds + '|' + t.PressSoll + '|' + t.LostQuant + '|' + QByteArray(1, t.PressUnit) + '|' +
             QByteArray(1, t.TempUnit) + '|' + t.ProjectNumber + '|' + t.RDM + '|' + t.RLaenge + '|' + t.WRefill + '|' +
             t.PKritIST + '|' + t.PKritSOLL + '|' + t.TimeIstHours + '|' + t.TimeIstMinutes + '|' + t.TimeIstSeconds +
             '\n';
        for (qsizetype j = 0; j < t.ValueCount(); ++j)
            d += "  " + t.Values(j).Press + '|' + t.Values(j).Temp + '\n';
    }
    return d;
}

inline TXxTable& AddSeries(TXxInformation& info, char masTP, char gasTP, int samples) {
    TXxTable& t = info.AddTable();
    t.MasTP = masTP;
    t.Day = "08";
    t.Month = "03";
    t.Year = "05";
    t.Hour = "14";
    t.Minute = "05";
    t.Interval = "   1";
    t.GasTP = gasTP;
    t.TimeSollHours = "26";
    t.TimeSollMinutes = "30";
    t.TimeSollSeconds = "00";
    t.PressSoll = "1.000";
    t.LostQuant = "0.5";
    t.PressUnit = '1';
    t.TempUnit = '0';
    t.ProjectNumber = "Pr\xF5j 2005/17";
    t.RDM = "  50";
    t.RLaenge = " 12.5";
    t.WRefill = " 0.0";
    t.PKritIST = "0.10";
    t.PKritSOLL = "0.20";
    t.TimeIstHours = "26";
    t.TimeIstMinutes = "31";
    t.TimeIstSeconds = "07";
    for (int i = 0; i < samples; ++i) {
        TXxValue& v = t.AddValue();
        // The pressure counts down from 1.000 by 0.001 and wraps every 1000 samples, so it stays 5
        // bytes: sample 999 is "0.001". The temperature cycles from " 20.0" to " 24.9" every 50
        // samples, padded to 5 bytes.
        v.Press = QByteArray::number(1.0 - (i % 1000) * 0.001, 'f', 3);
        v.Temp = QByteArray::number(20.0 + (i % 50) * 0.1, 'f', 1).rightJustified(5, ' ');
    }
    return t;
}

inline std::unique_ptr<TXxInformation> Decode(const QByteArray& image) {
    TXxStream stream;
    stream.WriteBytes(image);
    // WriteBytes leaves the position at the end, so it is set back to 0 before reading.
    stream.SetPosition(0);
    return TXxInformation::CreateFromStream(stream);
}
} // namespace TransferSamples
