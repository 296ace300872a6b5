/* Test users of the Firebird server. Run against any database of the server with SYSDBA:
     isql-fb -user SYSDBA -password ... localhost:/path/to/db.fdb -i hostdb/server-users.sql
   The passwords are for test databases only. Their department rights are rows of USERS
   and USERDEPS in each host database; the role ADMROLE is granted by the schema. */
CREATE OR ALTER USER EXS_USER PASSWORD 'exs_test';
CREATE OR ALTER USER LGX_LIMITED PASSWORD 'lim_test';
COMMIT;
