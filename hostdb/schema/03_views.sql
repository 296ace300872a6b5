/* Departments the connected user may work with, and the date formatting function. */

/* A user sees every department when marked as administrator, otherwise the departments
   given to him in USERDEPS. Users are matched by their database login. */
CREATE VIEW USERDEPS_V (DEP_ID) AS
  SELECT D.DEP_ID
  FROM DEPARTMENT D
  WHERE EXISTS (SELECT 1 FROM USERS U
                WHERE U.LOGIN = CURRENT_USER
                  AND (U.ISADMIN = 1
                       OR EXISTS (SELECT 1 FROM USERDEPS UD
                                  WHERE UD.USER_ID = U.USER_ID AND UD.DEP_ID = D.DEP_ID)));

SET TERM ^ ;

/* Formats a date or time stamp: dd, mm, yyyy, yy, hh, nn (minutes), ss, in any case of
   letters; other characters are copied. NULL stays NULL. */
CREATE FUNCTION FDT (VAL TIMESTAMP, FMT VARCHAR(40))
RETURNS VARCHAR(60)
AS
  DECLARE RES VARCHAR(60) = '';
  DECLARE I INTEGER = 1;
  DECLARE L INTEGER;
  DECLARE F VARCHAR(40);
BEGIN
  IF (VAL IS NULL OR FMT IS NULL) THEN
    RETURN NULL;
  F = LOWER(FMT);
  L = CHAR_LENGTH(F);
  WHILE (I <= L) DO
  BEGIN
    IF (SUBSTRING(F FROM I FOR 4) = 'yyyy') THEN
    BEGIN
      RES = RES || LPAD(EXTRACT(YEAR FROM VAL), 4, '0');
      I = I + 4;
    END
    ELSE IF (SUBSTRING(F FROM I FOR 2) = 'yy') THEN
    BEGIN
      RES = RES || LPAD(MOD(EXTRACT(YEAR FROM VAL), 100), 2, '0');
      I = I + 2;
    END
    ELSE IF (SUBSTRING(F FROM I FOR 2) = 'dd') THEN
    BEGIN
      RES = RES || LPAD(EXTRACT(DAY FROM VAL), 2, '0');
      I = I + 2;
    END
    ELSE IF (SUBSTRING(F FROM I FOR 2) = 'mm') THEN
    BEGIN
      RES = RES || LPAD(EXTRACT(MONTH FROM VAL), 2, '0');
      I = I + 2;
    END
    ELSE IF (SUBSTRING(F FROM I FOR 2) = 'hh') THEN
    BEGIN
      RES = RES || LPAD(EXTRACT(HOUR FROM VAL), 2, '0');
      I = I + 2;
    END
    ELSE IF (SUBSTRING(F FROM I FOR 2) = 'nn') THEN
    BEGIN
      RES = RES || LPAD(EXTRACT(MINUTE FROM VAL), 2, '0');
      I = I + 2;
    END
    ELSE IF (SUBSTRING(F FROM I FOR 2) = 'ss') THEN
    BEGIN
      RES = RES || LPAD(CAST(FLOOR(EXTRACT(SECOND FROM VAL)) AS INTEGER), 2, '0');
      I = I + 2;
    END
    ELSE
    BEGIN
      RES = RES || SUBSTRING(FMT FROM I FOR 1);
      I = I + 1;
    END
  END
  RETURN RES;
END^

SET TERM ; ^
