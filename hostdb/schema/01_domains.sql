/* Domains and sequences of the host database.
   Money and prices keep two decimals; VAT rates are percentages (0, 10, 18, 20). */

CREATE DOMAIN T_PRICE AS NUMERIC(18,2);
CREATE DOMAIN T_SUM   AS NUMERIC(18,2);
CREATE DOMAIN T_NDS   AS NUMERIC(5,2) DEFAULT 0 CHECK (VALUE >= 0);
CREATE DOMAIN T_BOOL  AS SMALLINT DEFAULT 0 NOT NULL CHECK (VALUE IN (0, 1));

CREATE SEQUENCE GEN_TOV_REPORTS;

CREATE EXCEPTION E_TOV 'Ошибка расчёта товарного отчёта';
