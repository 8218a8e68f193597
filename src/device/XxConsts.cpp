/*
 * Supplies the fixed user-visible texts of the transfer threads, each built anew from a literal on
 * every call, so a caller may fill or change its copy freely. Texts with %1 or %2 are templates
 * that the caller fills with QString::arg in placeholder order. StateText is the one lookup rather
 * than a constant: it maps a state to its hint by the state's underlying number.
 */
#include "XxConsts.h"

#include <QStringList>

namespace XxTexts {
QString DeviceName() { return QStringLiteral("RO Zaruzor IRE"); }

QString StateText(TXxState state) {
    // The order of this list must follow the numbers of TXxState: xsWaiting is 0 and takes the
    // first text, xsError is 5 and takes the sixth. The list is built once, on the first call, and
    // shared afterwards.
    static const QStringList texts = {QStringLiteral("Várakozás"), QStringLiteral("Fogadás..."),
                                      QStringLiteral("Küldés..."), QStringLiteral("Átalakítás"),
                                      QStringLiteral("Kész"),      QStringLiteral("Hiba")};
    const int index = int(state);
    // A number outside 0..5, possible only through a cast, gives an empty string instead of
    // reading past the list; for example, int(TXxState::xsDone) is 4 and yields the fifth text.
    return index >= 0 && index < texts.size() ? texts[index] : QString();
}

// Two placeholders: the caller's first arg fills %1 and the second fills %2.
QString Connecting() { return QStringLiteral("Elérése %1 (Sorozatszám %2)..."); }
QString Disconnected() { return QStringLiteral("Hiba: A készüléket %1 leválasztották az USB csatlakozóról."); }
QString NotConfigurable() { return QStringLiteral("A készülék USB csatlakozója %1 nem konfigurálható."); }
QString UsbWriteError() { return QStringLiteral("USB- iráshiba"); }
QString NoAnswer() { return QStringLiteral("Hiba: A készülék %1 nem válaszol."); }
QString WrongAnswer() { return QStringLiteral("Hiba: A készülék %1 hibásan válaszol."); }
QString Finishing() { return QStringLiteral("Kommunikáció befejezése"); }
QString GeneralError() { return QStringLiteral("Általános hiba"); }
QString Cancelled() { return QStringLiteral("Kezelo által megszakítva"); }

QString CommunicationError() { return QStringLiteral("Kommunikációs hiba (%1)"); }
QString ReadTimeout() { return QStringLiteral("Timeout (olvasásnál)"); }
QString ReadFailed() { return QStringLiteral("Olvasás sikertelen"); }
QString WriteFailed() { return QStringLiteral("Írás sikertelen"); }
QString UsbError() { return QStringLiteral("Hiba az adatfogadásban (USB- hiba: %1)."); }

QString ReceivingBlock() { return QStringLiteral("Adatok fogadása (block %1)"); }
QString ReceiveError() { return QStringLiteral("Hiba az adatok fogadásánál (%1)"); }
QString ProtocolFault() { return QStringLiteral("Jegyzokönyv hibás"); }
QString ChecksumFault() { return QStringLiteral("Kontroll összeg hibás"); }
QString StorageFault() { return QStringLiteral("Tárolási hiba"); }
QString ReceiveWarning() { return QStringLiteral("Figyelmeztetés adatok fogadásakor (%1)"); }
QString Decoding() { return QStringLiteral("Adatok dekódolása"); }
QString DecodeError() { return QStringLiteral("Hiba a dekódolt adatokban (%1)"); }
QString ClockAdjust() { return QStringLiteral("Dátum / ido- illesztés a RO ZARUZOR IRE készülékhez"); }
QString SendError() { return QStringLiteral("Hiba az adatküldésben (%1)- Készülék válasza hibás."); }
QString WaitingForAck() { return QStringLiteral("Nyugta várakozás..."); }
QString SendWarning() { return QStringLiteral("Figyelmeztetés az adatküldésnél (%1)"); }

QString Encoding() { return QStringLiteral("Adatok átalakítása..."); }
QString EncodeError() { return QStringLiteral("Hiba az adatok átalakításakor (%1)"); }
QString Sending() { return QStringLiteral("Adatok küldése..."); }
QString SendingHeader() { return QStringLiteral("Fejléc adatainak küldése (%1 blokk az %2 ból)"); }
} // namespace XxTexts
