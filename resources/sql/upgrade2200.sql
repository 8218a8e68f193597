// Updatefelder für die Version 2.2  (2.0 --> 2.2)
// Änderungen der Prüfarten
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (30, 'C', '1', 'Lefolyóvezeték betoncso száraz', 'Levego / DIN EN 1610');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (31, 'C', '2', 'Lefolyóvezeték betoncso nedves', 'Levego / DIN EN 1610');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (32, 'C', '3', 'Lefolyóvezeték betoncso', 'Levego / DIN EN 1610');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (40, 'D', '1', 'Lefolyóvezeték', 'Víz');
update PrufParams set Leitung = '' where param_id =  8;
update PrufParams set Leitung = '' where param_id =  9;
update PrufParams set Leitung = '' where param_id =  16;
update PrufParams set Leitung = '' where param_id =  22;
update PrufParams set Leitung = '' where param_id =  23;
update PrufParams set prufung = 'Hosszú idejo vizsgálat túlnyomás' where param_id = 21;
// NEU für 2.200
// Rohrdurchmesser
alter table headers add RDM Single default '0';
update headers set RDM=0 where RDM is null;
// Rohrlänge
alter table headers add Rlaenge Single default '0';
update headers set Rlaenge=0 where Rlaenge is null;
// nachgefüllte Wassermenge
alter table headers add WRefill Single default '0';
update headers set WRefill=0 where WRefill is null;
// Prüfkriterium IST
alter table headers add PKritIST Single default '0';
update headers set PKritIST=0 where PKritIST is null;
// Prüfkriterium SOLL
alter table headers add PKritSOLL Single default '0';
update headers set PKritSOLL=0 where PKritSOLL is null;
// Neue Versionsnummer eintragen
update SysInfo set info='2.200' where info_id=1;
