alter table headers add project_number char(16) default '0';
update headers set project_number='0' where project_number is null;
update SysInfo set info='2.100' where info_id=1;
