#pragma once
// The rescue file of a series that could not be stored: its received texts as "key:value"
// lines, so that the series is not lost with the transfer. The program never reads these files
// back; they stay for the user or for service.
#include "device/XxDatas.h"
#include "jobdb/StoreStatus.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// Writes series `index` of `information` to a new file "MR" + unique hexadecimal part + ".tmp"
// in `folder`, reserved atomically, and returns its full path.
//
// Lines end with CR LF; the values are the received texts unchanged (the instrument's
// Windows-1250 bytes written as UTF-8), except "Time", which is `now` in the user's short date
// and long time format. The keys, in order: Time, m_param_id, g_param_id, date, time_soll,
// time_ist, press_soll, lost_quant, tunit_id, punit_id, line1 to line4, project_number, RDM,
// RLaenge, WRefill, PKritIST, PKritSOLL, StorePeriod, then, for a series with samples,
// "Tabelle:press_value;temp_value" and one "p/t" line per sample (pressures without the sign
// change that storing applies to vacuum tests).
//
// status.CheckAbort runs after "PKritSOLL" and after each sample; a cancel it raises ends the
// writing there, silently: the file keeps what was written and its path is returned. The file
// is on the disk (flushed and synced, its folder too) before the path is returned.
//
// Throws EAppError ("A biztonsági mentés nem írható: " and the reason) when the file cannot be
// created or written whole (a full or read-only folder); the reserved file is then removed, so
// that no empty or cut file looks like a rescued series.
QString WriteRescueFile(TStoreStatus& status, const TXxInformation& information, qsizetype index, const QString& folder,
                        const QDateTime& now);

// "Time" of a rescue file: the user's short date and long time format, without the time zone.
QString RescueTimeText(const QDateTime& now, const QLocale& locale = QLocale::system());
