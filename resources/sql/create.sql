create table users (
user_id GUID,
name varchar,
street varchar,
PLZ varchar,
ort varchar,
telephon varchar,
fax varchar,
constraint users_pk primary key (user_id)
);
create table PrufParams (
param_id long,
m_param_id char(1),
g_param_id char(1),
prufung varchar,
leitung varchar,
constraint param_id_pk primary key (param_id)
);
create table PUnits (
punit_id short,
punit varchar,
hlimit short,
mask varchar,
constraint punit_id_pk primary key (punit_id)
);
create table TUnits (
tunit_id short,
tunit varchar,
constraint tunit_id_pk primary key (tunit_id)
);
create table results (
result_id short,
result varchar,
constraint results_pk primary key (result_id)
);
create table headers (
header_id long identity(1,1),
head_date datetime,
user_id GUID default '{00000000-0000-0000-0000-000000000000}',
result_id short default 2,
param_id long,
time_soll TIME,
time_ist TIME,
press_soll single,
lost_quant single,
tunit_id short,
punit_id short,
comment varchar,
project_number char(16) default '0',
line1 char(25),
line2 char(25),
line3 char(25),
line4 char(25),
// NEU für 2.200
// Rohrdurchmesser
RDM Single default 0,
// Rohrlänge
Rlaenge Single default 0,
// nachgefüllte Wassermenge
WRefill Single default 0,
// Prüfkriterium IST
PKritIST Single default 0,
// Prüfkriterium SOLL
PKritSOLL Single default 0,
constraint headers_pk primary key (header_id),
constraint headers_fk1 foreign key (user_id) references users (user_id),
constraint headers_fk2 foreign key (result_id) references results (result_id),
constraint headers_fk3 foreign key (param_id) references PrufParams (param_id),
constraint headers_fk4 foreign key (tunit_id) references TUnits (tunit_id),
constraint headers_fk5 foreign key (punit_id) references PUnits (punit_id)
);
create table data (
header_id long,
time_value Time,
press_value single,
temp_value single,
constraint data_fk1 foreign key (header_id) references headers (header_id) on delete cascade
);
create table SysInfo (
info_id short,
info varchar,
constraint info_id_pk primary key (info_id)
);
// Programmversion 2.3.1.x ab 02.09.2008
insert into SysInfo (info_id, info) values (1, '2.200');
insert into users (user_id, name, street, PLZ, ort) values ('{00000000-0000-0000-0000-000000000000}', 'Ismeretlen', '', '', '');
insert into results (result_id, result) values (0, 'ROSSZ');
insert into results (result_id, result) values (1, 'OK');
insert into results (result_id, result) values (2, 'Ismeretlen');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (1, '1', '0', 'Elovizsgálat', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (2, '2', '6', 'Fovizsgálat földgáz', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (3, '2', '7', 'Fovizsgálat propán gáz', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (4, '2', '8', 'Fovizsgálat folyékony gáz', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (5, '3', '0', 'Elovizsgálat', 'Vízvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (6, '4', '0', 'Fovizsgálat', 'Vízvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (7, '5', '0', 'Nyomásvizsgálat', 'Vízvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (8, '6', '0', 'Készülék teszt alacsony nyomásnál', '');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (9, '7', '0', 'Készülék teszt magas nyomásnál', '');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (10, '8', '0', 'Veszteség mérés földgáz 1', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (11, '8', '1', 'Veszteség mérés földgáz 2', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (12, '8', '2', 'Veszteség mérés földgáz 3', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (13, '8', '3', 'Veszteség mérés városi gáz', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (14, '8', '4', 'Veszteség mérés propán gáz', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (15, '8', '5', 'Veszteség mérés bután gáz', 'Gázvezeték');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (16, '9', '0', 'Hosszú idejo vizsgálat alacsony nyomás', '');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (17, 'A', '0', 'Vákuum vizsgálat', 'Hutovezeték/Hutotartály');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (18, 'B', '0', 'Nyomásvizsgálat', 'Hutovezeték/Hutotartály');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (19, 'C', '0', 'Készülék teszt nyomás', 'Hutovezeték/Hutotartály');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (20, 'D', '0', 'Hosszú idejo vizsgálat vákuum', 'Hutovezeték/Hutotartály');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (21, 'E', '0', 'Hosszú idejo vizsgálat túlnyomás', 'Hutovezeték/Hutotartály');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (22, '0', '0', 'Hosszú idejo vizsgálat magas nyomás', '');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (23, 'Z', '0', 'Nyomáspróba', '');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (30, 'C', '1', 'Lefolyóvezeték betoncso száraz', 'Levego / DIN EN 1610');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (31, 'C', '2', 'Lefolyóvezeték betoncso nedves', 'Levego / DIN EN 1610');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (32, 'C', '3', 'Lefolyóvezeték betoncso', 'Levego / DIN EN 1610');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (40, 'D', '1', 'Lefolyóvezeték', 'Víz');
insert into PrufParams (param_id, m_param_id, g_param_id, prufung, leitung) values (48, '8', '6', 'Veszteség mérés földgáz 4', 'Gázvezeték');
insert into PUnits (punit_id, punit, hlimit, mask) values (1, 'bar', 20, '0.00');
insert into PUnits (punit_id, punit, hlimit, mask) values (2, 'mbar', 200, '0.0');
insert into PUnits (punit_id, punit, hlimit, mask) values (3, 'kPa', 200, '0.0');
insert into PUnits (punit_id, punit, hlimit, mask) values (4, 'hPa', 200, '0.0');
insert into PUnits (punit_id, punit, hlimit, mask) values (5, 'PSI', 200, '0.0');
insert into PUnits (punit_id, punit, hlimit, mask) values (6, 'PSI', 200, '0.0');
insert into PUnits (punit_id, punit, hlimit, mask) values (7, 'mm HG', 200, '0.0');
insert into PUnits (punit_id, punit, hlimit, mask) values (8, 'mm HG', 200, '0.0');
insert into PUnits (punit_id, punit, hlimit, mask) values (9, 'In.HG', 200, '0.0');
insert into PUnits (punit_id, punit, hlimit, mask) values (0, 'In.HG', 200, '0.0');
insert into TUnits (tunit_id, tunit) values (1, 'ºC');
insert into TUnits (tunit_id, tunit) values (2, 'ºF');
