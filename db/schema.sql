-- vorlany database. Safe to load repeatedly: every object is created only if missing.
--
-- Server requirements: sql_mode must not contain ANSI_QUOTES (the program uses
-- double quotes as string delimiters) nor NO_AUTO_VALUE_ON_ZERO (rows are
-- copied back with id 0 and must receive a fresh auto-increment value).

CREATE DATABASE IF NOT EXISTS velnor DEFAULT CHARACTER SET cp1250 COLLATE cp1250_czech_cs;
USE velnor;

-- Column order matters: rows are copied back with SELECT *.
CREATE TABLE IF NOT EXISTS vorlany (
    id         INT NOT NULL AUTO_INCREMENT,
    ZAKAZKA    VARCHAR(20)  NULL,
    ICO        VARCHAR(15)  NULL,
    NAZEVPODNI VARCHAR(100) NULL,
    POPIS      VARCHAR(100) NULL,
    POPIS2     VARCHAR(100) NULL,
    STREDISKO  INT          NULL,
    DATUMOD    DATETIME     NULL,
    DATUMDO    DATETIME     NULL,
    PRIMARY KEY (id),
    KEY idx_vorlany_nazev_zakazka (NAZEVPODNI, ZAKAZKA),
    KEY idx_vorlany_zakazka (ZAKAZKA)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

CREATE TABLE IF NOT EXISTS adresar (
    id         INT NOT NULL AUTO_INCREMENT,
    ICO        VARCHAR(15)  NULL,
    NAZEVPODNI VARCHAR(100) NULL,
    SIDLO      VARCHAR(60)  NULL,
    ULICECISLO VARCHAR(60)  NULL,
    PSC        VARCHAR(10)  NULL,
    POSTA      VARCHAR(60)  NULL,
    TELEFON    VARCHAR(40)  NULL,
    KOD_PLATCE VARCHAR(20)  NULL,
    EMAILOBJ   VARCHAR(80)  NULL,
    SLEVA      DECIMAL(5,2) NULL,
    PRIMARY KEY (id),
    KEY idx_adresar_nazev (NAZEVPODNI),
    KEY idx_adresar_ico (ICO)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

CREATE TABLE IF NOT EXISTS dokladya (
    id           INT NOT NULL AUTO_INCREMENT,
    typ          INT          NULL,
    popis        VARCHAR(40)  NULL,
    cislodokladu VARCHAR(20)  NULL,
    obsah        LONGBLOB     NULL,
    PRIMARY KEY (id),
    KEY idx_dokladya_cislo_typ (cislodokladu, typ)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- One row per document slot that was ever stored into. A store writes its slot's row in the same
-- transaction, so that two stores into one empty slot through two nodes of a cluster conflict
-- instead of leaving two documents. The program creates this table itself when it is missing.
CREATE TABLE IF NOT EXISTS dokladysloty (
    cislodokladu VARCHAR(20) NOT NULL,
    typ          INT         NOT NULL,
    verze        BIGINT      NOT NULL,
    PRIMARY KEY (cislodokladu, typ)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Earlier versions of documents. A document that is deleted, replaced or overwritten is kept
-- here by the triggers below, in the same transaction, whichever program did it: akce 'S' for
-- deleted, 'N' for replaced (a new document came into the slot on the same connection within a
-- minute, as a replacement's delete and insert do). CisloPC is what a program told the server
-- (@vorlany_cislopc), NULL for a program that does not. strany is filled in by the program once it
-- has counted the pages. Versions older than the setting HistorieDokladuDni (days, table
-- nastaveni) may be removed by the program; without the setting they are kept for ever.
CREATE TABLE IF NOT EXISTS dokladyhistorie (
    hid          BIGINT       NOT NULL AUTO_INCREMENT,
    id           INT          NULL,
    typ          INT          NULL,
    popis        VARCHAR(40)  NULL,
    cislodokladu VARCHAR(20)  NULL,
    obsah        LONGBLOB     NULL,
    delka        BIGINT       NULL,
    strany       INT          NULL,
    akce         CHAR(1)      NOT NULL,
    zmeneno      DATETIME(3)  NOT NULL,
    CisloPC      VARCHAR(64)  NULL,
    uzivatel     VARCHAR(160) NULL,
    relace       BIGINT       NULL,
    PRIMARY KEY (hid),
    KEY idx_dokladyhistorie_slot (cislodokladu, typ, zmeneno),
    KEY idx_dokladyhistorie_zmeneno (zmeneno)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- Settings every workstation applies alike.
CREATE TABLE IF NOT EXISTS nastaveni (
    klic    VARCHAR(40)  NOT NULL,
    hodnota VARCHAR(255) NULL,
    PRIMARY KEY (klic)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;

DELIMITER //
CREATE OR REPLACE TRIGGER dokladya_smazani BEFORE DELETE ON dokladya FOR EACH ROW
BEGIN
    INSERT INTO dokladyhistorie (id, typ, popis, cislodokladu, obsah, delka, akce, zmeneno, CisloPC, uzivatel, relace)
    VALUES (OLD.id, OLD.typ, OLD.popis, OLD.cislodokladu, OLD.obsah, LENGTH(OLD.obsah), 'S', NOW(3),
            @vorlany_cislopc, USER(), CONNECTION_ID());
END//

CREATE OR REPLACE TRIGGER dokladya_vlozeni AFTER INSERT ON dokladya FOR EACH ROW
BEGIN
    UPDATE dokladyhistorie SET akce = 'N'
     WHERE cislodokladu <=> NEW.cislodokladu AND typ <=> NEW.typ AND akce = 'S'
       AND relace = CONNECTION_ID() AND uzivatel <=> USER() AND zmeneno >= NOW(3) - INTERVAL 1 MINUTE;
END//

-- A document overwritten in place is a replacement; a document moved to another order number or
-- slot takes its earlier versions along. After the update, not before: a trigger before it could
-- change the document, so the server would log the document with every renumbering.
CREATE OR REPLACE TRIGGER dokladya_zmena AFTER UPDATE ON dokladya FOR EACH ROW
BEGIN
    IF NOT (OLD.obsah <=> NEW.obsah) THEN
        INSERT INTO dokladyhistorie (id, typ, popis, cislodokladu, obsah, delka, akce, zmeneno, CisloPC, uzivatel, relace)
        VALUES (OLD.id, NEW.typ, OLD.popis, NEW.cislodokladu, OLD.obsah, LENGTH(OLD.obsah), 'N', NOW(3),
                @vorlany_cislopc, USER(), CONNECTION_ID());
    END IF;
    IF NOT (OLD.cislodokladu <=> NEW.cislodokladu AND OLD.typ <=> NEW.typ) THEN
        UPDATE dokladyhistorie SET cislodokladu = NEW.cislodokladu, typ = NEW.typ
         WHERE cislodokladu <=> OLD.cislodokladu AND typ <=> OLD.typ;
    END IF;
END//
DELIMITER ;

-- Which program holds each workstation number, so that two programs started with one number
-- (also through two nodes of a cluster) never share a scratch table. The holder renews obnoveno
-- while it runs; a row not renewed for a while belongs to a program that is gone. The program
-- creates this table itself when it is missing.
CREATE TABLE IF NOT EXISTS stanice (
    CisloPC  VARCHAR(64)  NOT NULL,
    drzitel  VARCHAR(160) NOT NULL,
    uzel     VARCHAR(80)  NULL,
    relace   BIGINT       NULL,
    uzivatel VARCHAR(160) NULL,
    obnoveno DATETIME     NOT NULL,
    PRIMARY KEY (CisloPC)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_general_ci;
