#pragma once
// The texts of the transfer threads: states, log lines and failure messages, as the transfer
// log shows them. Texts with %1 (and %2) are filled with QString::arg.
#include "device/XxStatus.h"

#include <QString>

namespace XxTexts {
// "RO Zaruzor IRE": the instrument's name inside the connect texts.
QString DeviceName();

// The hint of a state ("Várakozás" ... "Hiba").
QString StateText(TXxState state);

// Connecting.
QString Connecting();      // "Elérése %1 (Sorozatszám %2)..."
QString Disconnected();    // "Hiba: A készüléket %1 leválasztották az USB csatlakozóról."
QString NotConfigurable(); // "A készülék USB csatlakozója %1 nem konfigurálható."
QString UsbWriteError();   // "USB- iráshiba"
QString NoAnswer();        // "Hiba: A készülék %1 nem válaszol."
QString WrongAnswer();     // "Hiba: A készülék %1 hibásan válaszol."
QString Finishing();       // "Kommunikáció befejezése"
QString GeneralError();    // "Általános hiba"
QString Cancelled();       // "Kezelo által megszakítva"

// Byte primitives.
QString CommunicationError(); // "Kommunikációs hiba (%1)"
QString ReadTimeout();        // "Timeout (olvasásnál)"
QString ReadFailed();         // "Olvasás sikertelen"
QString WriteFailed();        // "Írás sikertelen"
QString UsbError();           // "Hiba az adatfogadásban (USB- hiba: %1)."

// Receiving.
QString ReceivingBlock(); // "Adatok fogadása (block %1)"
QString ReceiveError();   // "Hiba az adatok fogadásánál (%1)"
QString ProtocolFault();  // "Jegyzokönyv hibás"
QString ChecksumFault();  // "Kontroll összeg hibás"
QString StorageFault();   // "Tárolási hiba"
QString ReceiveWarning(); // "Figyelmeztetés adatok fogadásakor (%1)"
QString Decoding();       // "Adatok dekódolása"
QString DecodeError();    // "Hiba a dekódolt adatokban (%1)"
QString ClockAdjust();    // "Dátum / ido- illesztés a RO ZARUZOR IRE készülékhez"
QString SendError();      // "Hiba az adatküldésben (%1)- Készülék válasza hibás."
QString WaitingForAck();  // "Nyugta várakozás..."
QString SendWarning();    // "Figyelmeztetés az adatküldésnél (%1)"

// Sending.
QString Encoding();      // "Adatok átalakítása..."
QString EncodeError();   // "Hiba az adatok átalakításakor (%1)"
QString Sending();       // "Adatok küldése..."
QString SendingHeader(); // "Fejléc adatainak küldése (%1 blokk az %2 ból)"
} // namespace XxTexts
