/* Goods-report calculation and the helper procedures the export reads. */

SET TERM ^ ;

/* Start date of the department's next goods report: the day after its last report, or
   its start inventory date, or the date of its first closed document. No row when the
   department has none of them. */
CREATE PROCEDURE PR_TOV_GET_STARTDATE (DEP_ID INTEGER)
RETURNS (START_DATE DATE)
AS
BEGIN
  SELECT MAX(END_DATE) + 1 FROM TOV_REPORTS WHERE DEP_ID = :DEP_ID INTO START_DATE;
  IF (START_DATE IS NULL) THEN
    SELECT INVENTDATE FROM DEPARTMENT WHERE DEP_ID = :DEP_ID INTO START_DATE;
  IF (START_DATE IS NULL) THEN
    SELECT MIN(DOCDATE) FROM DOCS WHERE DEP_ID = :DEP_ID AND STATUS = 2 INTO START_DATE;
  IF (START_DATE IS NOT NULL) THEN
    SUSPEND;
END^

/* Lines of a receipt with their payments.
   P_IID: -1 all lines, otherwise the lines of that lot only.
   P_SIGNED: 0 amounts as magnitudes, 1 amounts as stored (with the movement's sign).
   BY_NDS: true gives one row per VAT rate (IID null), false one row per line. */
CREATE PROCEDURE PR_TOV_SUM (DOC_ID BIGINT, P_IID BIGINT, P_SIGNED SMALLINT, BY_NDS BOOLEAN)
RETURNS (NDS T_NDS, IID BIGINT, QTTY NUMERIC(18,3), SSUM T_SUM, SNDSSUM T_SUM, RSUM T_SUM,
         DISCSUM T_SUM, ASUM T_SUM, NDSSUM T_SUM,
         CACHE_PAY T_SUM, E_PAY T_SUM, AVANS_PAY T_SUM)
AS
BEGIN
  IF (BY_NDS) THEN
    FOR SELECT DI.NDS, CAST(NULL AS BIGINT),
               SUM(IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.FLOATQTTY),
               SUM(IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.SSUM),
               SUM(IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.SNDSSUM),
               SUM(IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.RSUM),
               SUM(IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.DISCSUM),
               SUM(IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.ASUM),
               SUM(IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.NDSSUM),
               SUM(DI.CACHE_PAY), SUM(DI.E_PAY), SUM(DI.AVANS_PAY)
        FROM DOCITEM DI
        WHERE DI.DOC_ID = :DOC_ID AND (:P_IID = -1 OR DI.IID = :P_IID)
        GROUP BY DI.NDS
        INTO NDS, IID, QTTY, SSUM, SNDSSUM, RSUM, DISCSUM, ASUM, NDSSUM, CACHE_PAY, E_PAY, AVANS_PAY
    DO SUSPEND;
  ELSE
    FOR SELECT DI.NDS, DI.IID,
               IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.FLOATQTTY,
               IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.SSUM,
               IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.SNDSSUM,
               IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.RSUM,
               IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.DISCSUM,
               IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.ASUM,
               IIF(:P_SIGNED = 1, 1, DI.ZNAK) * DI.NDSSUM,
               DI.CACHE_PAY, DI.E_PAY, DI.AVANS_PAY
        FROM DOCITEM DI
        WHERE DI.DOC_ID = :DOC_ID AND (:P_IID = -1 OR DI.IID = :P_IID)
        ORDER BY DI.NUM
        INTO NDS, IID, QTTY, SSUM, SNDSSUM, RSUM, DISCSUM, ASUM, NDSSUM, CACHE_PAY, E_PAY, AVANS_PAY
    DO SUSPEND;
END^

/* Product code of the start inventory for an external goods code. */
CREATE PROCEDURE PR_EXT_SCODE (EXT_CODE VARCHAR(30))
RETURNS (SCODE VARCHAR(30))
AS
BEGIN
  FOR SELECT S.SCODE FROM EXT_SCODES S WHERE S.EXT_CODE = :EXT_CODE INTO SCODE
  DO SUSPEND;
END^

/* Fills the lines of one goods report from the closed documents of its department and
   days, and marks the report current. */
CREATE PROCEDURE PR_TOV_FILL (P_REP_ID INTEGER)
AS
  DECLARE DEP INTEGER;
  DECLARE S DATE;
  DECLARE E DATE;
  DECLARE SEP SMALLINT;
BEGIN
  SELECT DEP_ID, START_DATE, END_DATE FROM TOV_REPORTS WHERE REP_ID = :P_REP_ID
    INTO DEP, S, E;
  SELECT FIRST 1 TOV_RETURN_SEPARATE FROM ORGANIZATION INTO SEP;
  SEP = COALESCE(SEP, 1);

  DELETE FROM TOV_ITEMS WHERE REP_ID = :P_REP_ID;

  /* Opening balance: the closing balance of the report that ends the day before. */
  INSERT INTO TOV_ITEMS (REP_ID, SECTION, RECTYPE, DOCDATE, DOCTYPE, NDS,
                         SSUM, SNDSSUM, RSUM, ASUM, DISCSUM, NDSSUM, RATESUM)
  SELECT :P_REP_ID, 0, 1, :S, 0, TI.NDS,
         TI.SSUM, TI.SNDSSUM, TI.RSUM, TI.ASUM, TI.DISCSUM, TI.NDSSUM, TI.RATESUM
  FROM TOV_REPORTS TR
  INNER JOIN TOV_ITEMS TI ON TI.REP_ID = TR.REP_ID AND TI.SECTION = 3
  WHERE TR.DEP_ID = :DEP AND TR.END_DATE = :S - 1 AND TR.REP_ID <> :P_REP_ID;

  /* Goods documents: one line per document, direction and VAT rate. */
  INSERT INTO TOV_ITEMS (REP_ID, SECTION, RECTYPE, DOCDATE, DOCTYPE, SUBTYPE, DOC_ID, DOCNO,
                         INVOICE_NUM, INVOICE_DATE, PARTNER_ID, NDS,
                         SSUM, SNDSSUM, RSUM, ASUM, DISCSUM, NDSSUM, TARA, RATESUM)
  SELECT :P_REP_ID, IIF(DI.ZNAK > 0, 1, 2), 1, D.DOCDATE,
         IIF(D.DOCTYPE = 20 AND D.SUBTYPE IN (310, 319), D.SUBTYPE, D.DOCTYPE),
         D.SUBTYPE, D.DOC_ID, D.DOCNO,
         COALESCE(P.INVOICE_NUM, D.INVOICE_NUM), COALESCE(P.INVOICE_DATE, D.INVOICE_DATE),
         D.PARTNER_ID, DI.NDS,
         SUM(DI.ZNAK * DI.SSUM), SUM(DI.ZNAK * DI.SNDSSUM), SUM(DI.ZNAK * DI.RSUM),
         SUM(DI.ZNAK * DI.ASUM), SUM(DI.ZNAK * DI.DISCSUM), SUM(DI.ZNAK * DI.NDSSUM),
         SUM(DI.ZNAK * DI.USUM), SUM(DI.ZNAK * (DI.ASUM - DI.SSUM - DI.SNDSSUM))
  FROM DOCS D
  INNER JOIN DOCITEM DI ON DI.DOC_ID = D.DOC_ID
  LEFT OUTER JOIN PARTIES P ON D.DOCTYPE = 1 AND P.PART_ID = D.DOC_ID
  WHERE D.DEP_ID = :DEP AND D.DOCDATE BETWEEN :S AND :E AND D.STATUS = 2
    AND D.DOCTYPE IN (1, 2, 3, 6, 11, 12, 13, 16, 20)
  GROUP BY 2, 4, 5, 6, 7, 8, 9, 10, 11, 12;

  /* Inventories: shortages (expense) and surpluses (income) against the recorded stock. */
  INSERT INTO TOV_ITEMS (REP_ID, SECTION, RECTYPE, DOCDATE, DOCTYPE, SUBTYPE, DOC_ID, DOCNO,
                         NDS, SSUM, SNDSSUM, RSUM, ASUM, DISCSUM, NDSSUM, RATESUM)
  SELECT :P_REP_ID, X.SECTION, 1, X.DOCDATE, 19, X.SUBTYPE, X.DOC_ID, X.DOCNO, X.NDS,
         SUM(X.SSUM), SUM(X.SNDSSUM), SUM(X.RSUM), SUM(X.RSUM), 0, SUM(X.NDSSUM),
         SUM(X.RSUM - X.SSUM - X.SNDSSUM)
  FROM (SELECT IIF(DI.QTTY > COALESCE(ST.QTTY, 0), 1, 2) AS SECTION,
               D.DOCDATE, D.SUBTYPE, D.DOC_ID, D.DOCNO, DI.NDS,
               ROUND(ABS(DI.QTTY - COALESCE(ST.QTTY, 0)) * I.SPRICE
                     / CAST(I.DIVISOR AS NUMERIC(18,4)), 2) AS SSUM,
               ROUND(ABS(DI.QTTY - COALESCE(ST.QTTY, 0)) * I.SNDSSUME
                     / CAST(I.DIVISOR AS NUMERIC(18,4)), 2) AS SNDSSUM,
               ROUND(ABS(DI.QTTY - COALESCE(ST.QTTY, 0)) * I.RPRICE
                     / CAST(I.DIVISOR AS NUMERIC(18,4)), 2) AS RSUM,
               ROUND(ROUND(ABS(DI.QTTY - COALESCE(ST.QTTY, 0)) * I.RPRICE
                           / CAST(I.DIVISOR AS NUMERIC(18,4)), 2)
                     * DI.NDS / (100 + DI.NDS), 2) AS NDSSUM
        FROM DOCS D
        INNER JOIN DOCITEM DI ON DI.DOC_ID = D.DOC_ID
        INNER JOIN ITEMS I ON I.IID = DI.IID
        LEFT OUTER JOIN INVENTSTOCK ST ON ST.DOC_ID = DI.DOC_ID AND ST.IID = DI.IID
        WHERE D.DEP_ID = :DEP AND D.DOCDATE BETWEEN :S AND :E AND D.STATUS = 2
          AND D.DOCTYPE = 19 AND DI.QTTY <> COALESCE(ST.QTTY, 0)) X
  GROUP BY X.SECTION, X.DOCDATE, X.SUBTYPE, X.DOC_ID, X.DOCNO, X.NDS;

  /* Retail: receipts that were not annulled, per day, register, subtype, payment kind,
     sale type and VAT rate. Without separate returns, return receipts reduce the sales. */
  INSERT INTO TOV_ITEMS (REP_ID, SECTION, RECTYPE, DOCDATE, DOCTYPE, SUBTYPE, KKM_ID,
                         PAYMENT_ID, SALETYPE_ID, NDS,
                         SSUM, SNDSSUM, RSUM, ASUM, DISCSUM, NDSSUM, TARA, RATESUM,
                         CACHE_PAY, E_PAY, AVANS_PAY)
  SELECT :P_REP_ID, IIF(X.SUB IN (42, 48), 1, 2), 1, X.DOCDATE, 40, X.SUB, X.KKM_ID,
         X.PAYMENT, X.SALETYPE, X.NDS,
         SUM(X.K * X.SSUM), SUM(X.K * X.SNDSSUM), SUM(X.K * X.RSUM), SUM(X.K * X.ASUM),
         SUM(X.K * X.DISCSUM), SUM(X.K * X.NDSSUM), SUM(X.K * X.USUM),
         SUM(X.K * (X.ASUM - X.SSUM - X.SNDSSUM)),
         SUM(X.M * X.CACHE_PAY), SUM(X.M * X.E_PAY), SUM(X.M * X.AVANS_PAY)
  FROM (SELECT D.DOCDATE, KS.KKM_ID, B.PAYMENT, B.SALETYPE, DI.NDS,
               IIF(D.SUBTYPE = 42 AND :SEP = 0, 40, D.SUBTYPE) AS SUB,
               IIF(IIF(D.SUBTYPE = 42 AND :SEP = 0, 40, D.SUBTYPE) IN (42, 48), 1, -1) AS K,
               IIF(IIF(D.SUBTYPE = 42 AND :SEP = 0, 40, D.SUBTYPE) IN (42, 48), 1, -1)
                 * IIF(D.SUBTYPE IN (42, 48), 1, -1) AS M,
               DI.SSUM, DI.SNDSSUM, DI.RSUM, DI.ASUM, DI.DISCSUM, DI.NDSSUM, DI.USUM,
               DI.CACHE_PAY, DI.E_PAY, DI.AVANS_PAY
        FROM DOCS D
        INNER JOIN BILLS B ON B.DOC_ID = D.DOC_ID
        INNER JOIN KM_SMEN KS ON KS.SMEN_ID = B.SMEN_ID
        INNER JOIN DOCITEM DI ON DI.DOC_ID = D.DOC_ID
        WHERE D.DEP_ID = :DEP AND D.DOCDATE BETWEEN :S AND :E AND D.STATUS = 2
          AND D.DOCTYPE = 40 AND D.SUBTYPE IN (40, 42, 47, 48)
          AND NOT EXISTS (SELECT 1 FROM DOCS A
                          WHERE A.REF_ID = D.DOC_ID AND A.DOCTYPE = 40 AND A.SUBTYPE = 41
                            AND A.STATUS = 2)) X
  GROUP BY X.DOCDATE, X.SUB, X.KKM_ID, X.PAYMENT, X.SALETYPE, X.NDS;

  /* Compensation of preferential sales: the discount the fund pays back. */
  INSERT INTO TOV_ITEMS (REP_ID, SECTION, RECTYPE, DOCDATE, DOCTYPE, SUBTYPE, KKM_ID,
                         PAYMENT_ID, SALETYPE_ID, NDS,
                         SSUM, SNDSSUM, RSUM, ASUM, DISCSUM, NDSSUM, TARA, RATESUM,
                         CACHE_PAY, E_PAY, AVANS_PAY)
  SELECT REP_ID, SECTION, 2, DOCDATE, DOCTYPE, SUBTYPE, KKM_ID, PAYMENT_ID, SALETYPE_ID, NDS,
         0, 0, 0, DISCSUM, -DISCSUM, ROUND(DISCSUM * NDS / (100 + NDS), 2), 0, DISCSUM,
         0, 0, 0
  FROM TOV_ITEMS
  WHERE REP_ID = :P_REP_ID AND RECTYPE = 1 AND DOCTYPE = 40 AND SALETYPE_ID = 2
    AND DISCSUM <> 0;

  /* Closing balance per VAT rate (advances move no goods). */
  INSERT INTO TOV_ITEMS (REP_ID, SECTION, RECTYPE, DOCDATE, DOCTYPE, NDS,
                         SSUM, SNDSSUM, RSUM, ASUM, DISCSUM, NDSSUM, RATESUM)
  SELECT :P_REP_ID, 3, 1, :E, 0, X.NDS, X.SSUM, X.SNDSSUM, X.RSUM, X.RSUM, 0,
         ROUND(X.RSUM * X.NDS / (100 + X.NDS), 2), X.RSUM - X.SSUM - X.SNDSSUM
  FROM (SELECT NDS,
               SUM(IIF(SECTION = 2, -1, 1) * SSUM) AS SSUM,
               SUM(IIF(SECTION = 2, -1, 1) * SNDSSUM) AS SNDSSUM,
               SUM(IIF(SECTION = 2, -1, 1) * RSUM) AS RSUM
        FROM TOV_ITEMS
        WHERE REP_ID = :P_REP_ID AND RECTYPE = 1 AND SECTION IN (0, 1, 2)
          AND COALESCE(SUBTYPE, 0) NOT IN (47, 48)
        GROUP BY NDS) X;

  UPDATE DOCS SET TOV_STATE = 1
  WHERE DEP_ID = :DEP AND DOCDATE BETWEEN :S AND :E AND STATUS = 2 AND TOV_STATE = 0;

  UPDATE TOV_REPORTS SET STATUS = 1, CALC_TIME = CURRENT_TIMESTAMP WHERE REP_ID = :P_REP_ID;
END^

/* Creates (UKIND 1) the department's next goods report, from the day after its last one
   up to END_DATE, or recalculates (UKIND 0) the report OLD_REP_ID; either way the report
   is filled and marked current. Returns the report's id. */
CREATE PROCEDURE PR_TOV (UKIND SMALLINT, OLD_REP_ID INTEGER, DEP_ID INTEGER, END_DATE DATE)
RETURNS (REP_ID INTEGER)
AS
  DECLARE S DATE;
  DECLARE NUM INTEGER;
BEGIN
  IF (UKIND = 1) THEN
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM DEPARTMENT WHERE DEP_ID = :DEP_ID)) THEN
      EXCEPTION E_TOV 'Отдел не найден & ' || COALESCE(DEP_ID, 'NULL');
    IF (END_DATE IS NULL) THEN
      EXCEPTION E_TOV 'Не указана дата окончания товарного отчёта';
    SELECT START_DATE FROM PR_TOV_GET_STARTDATE(:DEP_ID) INTO S;
    IF (S IS NULL) THEN
      EXCEPTION E_TOV 'Не определена дата начала товарного отчёта & ' || DEP_ID;
    IF (END_DATE < S) THEN
      EXCEPTION E_TOV 'Дата окончания товарного отчёта раньше даты его начала & '
                      || FDT(END_DATE, 'dd.mm.yyyy') || ' < ' || FDT(S, 'dd.mm.yyyy');
    SELECT COALESCE(MAX(REP_NUM), 0) + 1 FROM TOV_REPORTS WHERE DEP_ID = :DEP_ID INTO NUM;
    REP_ID = NEXT VALUE FOR GEN_TOV_REPORTS;
    INSERT INTO TOV_REPORTS (REP_ID, REP_NUM, DEP_ID, START_DATE, END_DATE, STATUS)
    VALUES (:REP_ID, :NUM, :DEP_ID, :S, :END_DATE, 0);
  END
  ELSE IF (UKIND = 0) THEN
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM TOV_REPORTS WHERE REP_ID = :OLD_REP_ID)) THEN
      EXCEPTION E_TOV 'Товарный отчёт не найден & ' || COALESCE(OLD_REP_ID, 'NULL');
    REP_ID = OLD_REP_ID;
  END
  ELSE
    EXCEPTION E_TOV 'Неизвестный вид расчёта товарного отчёта & ' || COALESCE(UKIND, 'NULL');

  EXECUTE PROCEDURE PR_TOV_FILL(:REP_ID);
END^

SET TERM ; ^
