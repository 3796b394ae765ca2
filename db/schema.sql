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

-- Who changed an order or a partner, when and from what to what: a row per insert, change and
-- delete of vorlany and adresar, written by the triggers below, so that also a workstation that
-- knows nothing of it is recorded. Rows stay when their order or partner is deleted.
--   retezec   the id the record was first inserted under: its history is every row with it
--   zaznam    the record's id after the change (before it, for a delete)
--   druh      vlozeni, zmena or smazani
--   kdy       UTC
--   CisloPC   the workstation's number when its program told it (@vorlany_cislopc), else NULL
--   uzivatel  the database user; inside a trigger CURRENT_USER() would name the trigger's definer
--   klic      the order number (ZAKAZKA) or the partner's IČO after the change, to find a record by
--   pred, po  every column as a JSON object, NULL apart from ""
CREATE TABLE IF NOT EXISTS historie (
    id       BIGINT       NOT NULL AUTO_INCREMENT,
    tabulka  VARCHAR(16)  NOT NULL,
    retezec  INT          NOT NULL,
    zaznam   INT          NOT NULL,
    druh     VARCHAR(8)   NOT NULL,
    kdy      DATETIME(6)  NOT NULL,
    CisloPC  VARCHAR(64)  NULL,
    uzivatel VARCHAR(160) NULL,
    klic     VARCHAR(100) NULL,
    pred     LONGTEXT CHARACTER SET utf8mb4 NULL,
    po       LONGTEXT CHARACTER SET utf8mb4 NULL,
    PRIMARY KEY (id),
    KEY idx_historie_retezec (tabulka, retezec, kdy),
    KEY idx_historie_klic (tabulka, klic)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- A record that a save or an update moved to another id: the new id's retezec. Only such ids have
-- a row, so that a save that keeps the id looks its retezec up in an empty table.
CREATE TABLE IF NOT EXISTS historie_id (
    tabulka VARCHAR(16) NOT NULL,
    zaznam  INT         NOT NULL,
    retezec INT         NOT NULL,
    PRIMARY KEY (tabulka, zaznam)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250 COLLATE=cp1250_czech_cs;

-- A save deletes the stored row and inserts the edited copy (in one transaction in this program,
-- in two auto-committed statements on an old workstation). The delete is recorded at once, and its
-- row's id and retezec are kept in the connection's variables of the table (p_smazani); the insert
-- that follows on the same connection within 2 s turns that row into the one change. A rolled-back
-- delete takes its row with it, so the next insert finds nothing to turn and is an insert. A save
-- or an update that changed no column leaves no row.
DELIMITER //
CREATE OR REPLACE PROCEDURE historie_zapis(IN p_tabulka VARCHAR(16), IN p_pred_id INT, IN p_po_id INT,
    IN p_klic VARCHAR(100), IN p_pred LONGTEXT CHARACTER SET utf8mb4, IN p_po LONGTEXT CHARACTER SET utf8mb4,
    INOUT p_smazani BIGINT, INOUT p_smazani_retezec INT)
    MODIFIES SQL DATA
zapis: BEGIN
    DECLARE v_smazani BIGINT DEFAULT p_smazani;
    DECLARE v_retezec INT DEFAULT p_smazani_retezec;
    DECLARE v_sparovano INT DEFAULT 0;
    IF p_pred <=> p_po THEN
        LEAVE zapis;
    END IF;
    IF p_pred IS NULL AND v_smazani IS NOT NULL THEN
        SET p_smazani = NULL;
        UPDATE historie SET druh = 'zmena', zaznam = p_po_id, klic = p_klic, po = p_po
        WHERE id = v_smazani AND druh = 'smazani' AND kdy >= UTC_TIMESTAMP(6) - INTERVAL 2 SECOND AND pred <> p_po;
        SET v_sparovano = ROW_COUNT();
        IF v_sparovano = 0 THEN
            -- A save that changed nothing.
            DELETE FROM historie
            WHERE id = v_smazani AND druh = 'smazani' AND kdy >= UTC_TIMESTAMP(6) - INTERVAL 2 SECOND;
            SET v_sparovano = ROW_COUNT();
        END IF;
    END IF;
    IF v_sparovano = 0 THEN
        SET v_retezec = COALESCE((SELECT m.retezec FROM historie_id m WHERE m.tabulka = p_tabulka
            AND m.zaznam = COALESCE(p_pred_id, p_po_id)), COALESCE(p_pred_id, p_po_id));
        INSERT INTO historie (tabulka, retezec, zaznam, druh, kdy, CisloPC, uzivatel, klic, pred, po)
        VALUES (p_tabulka, v_retezec, COALESCE(p_po_id, p_pred_id),
            CASE WHEN p_pred IS NULL THEN 'vlozeni' WHEN p_po IS NULL THEN 'smazani' ELSE 'zmena' END,
            UTC_TIMESTAMP(6), @vorlany_cislopc, USER(), p_klic, p_pred, p_po);
        IF p_po IS NULL THEN
            SET p_smazani = LAST_INSERT_ID();
            SET p_smazani_retezec = v_retezec;
        END IF;
    END IF;
    IF p_po_id <> v_retezec THEN
        INSERT INTO historie_id (tabulka, zaznam, retezec) VALUES (p_tabulka, p_po_id, v_retezec)
        ON DUPLICATE KEY UPDATE retezec = VALUES(retezec);
    END IF;
END//

CREATE OR REPLACE TRIGGER vorlany_historie_vlozeni AFTER INSERT ON vorlany FOR EACH ROW
    CALL historie_zapis('vorlany', NULL, NEW.id, NEW.ZAKAZKA, NULL,
        JSON_OBJECT('id', NEW.id, 'ZAKAZKA', NEW.ZAKAZKA, 'ICO', NEW.ICO, 'NAZEVPODNI', NEW.NAZEVPODNI,
            'POPIS', NEW.POPIS, 'POPIS2', NEW.POPIS2, 'STREDISKO', NEW.STREDISKO, 'DATUMOD', NEW.DATUMOD,
            'DATUMDO', NEW.DATUMDO), @vorlany_historie_vorlany, @vorlany_historie_vorlany_retezec)//
CREATE OR REPLACE TRIGGER vorlany_historie_zmena AFTER UPDATE ON vorlany FOR EACH ROW
    CALL historie_zapis('vorlany', OLD.id, NEW.id, NEW.ZAKAZKA,
        JSON_OBJECT('id', OLD.id, 'ZAKAZKA', OLD.ZAKAZKA, 'ICO', OLD.ICO, 'NAZEVPODNI', OLD.NAZEVPODNI,
            'POPIS', OLD.POPIS, 'POPIS2', OLD.POPIS2, 'STREDISKO', OLD.STREDISKO, 'DATUMOD', OLD.DATUMOD,
            'DATUMDO', OLD.DATUMDO),
        JSON_OBJECT('id', NEW.id, 'ZAKAZKA', NEW.ZAKAZKA, 'ICO', NEW.ICO, 'NAZEVPODNI', NEW.NAZEVPODNI,
            'POPIS', NEW.POPIS, 'POPIS2', NEW.POPIS2, 'STREDISKO', NEW.STREDISKO, 'DATUMOD', NEW.DATUMOD,
            'DATUMDO', NEW.DATUMDO), @vorlany_historie_vorlany, @vorlany_historie_vorlany_retezec)//
CREATE OR REPLACE TRIGGER vorlany_historie_smazani AFTER DELETE ON vorlany FOR EACH ROW
    CALL historie_zapis('vorlany', OLD.id, NULL, OLD.ZAKAZKA,
        JSON_OBJECT('id', OLD.id, 'ZAKAZKA', OLD.ZAKAZKA, 'ICO', OLD.ICO, 'NAZEVPODNI', OLD.NAZEVPODNI,
            'POPIS', OLD.POPIS, 'POPIS2', OLD.POPIS2, 'STREDISKO', OLD.STREDISKO, 'DATUMOD', OLD.DATUMOD,
            'DATUMDO', OLD.DATUMDO), NULL, @vorlany_historie_vorlany, @vorlany_historie_vorlany_retezec)//

-- SLEVA as text, so that the record keeps the decimal exactly as stored.
CREATE OR REPLACE TRIGGER adresar_historie_vlozeni AFTER INSERT ON adresar FOR EACH ROW
    CALL historie_zapis('adresar', NULL, NEW.id, NEW.ICO, NULL,
        JSON_OBJECT('id', NEW.id, 'ICO', NEW.ICO, 'NAZEVPODNI', NEW.NAZEVPODNI, 'SIDLO', NEW.SIDLO,
            'ULICECISLO', NEW.ULICECISLO, 'PSC', NEW.PSC, 'POSTA', NEW.POSTA, 'TELEFON', NEW.TELEFON,
            'KOD_PLATCE', NEW.KOD_PLATCE, 'EMAILOBJ', NEW.EMAILOBJ, 'SLEVA', CAST(NEW.SLEVA AS CHAR)), @vorlany_historie_adresar,
        @vorlany_historie_adresar_retezec)//
CREATE OR REPLACE TRIGGER adresar_historie_zmena AFTER UPDATE ON adresar FOR EACH ROW
    CALL historie_zapis('adresar', OLD.id, NEW.id, NEW.ICO,
        JSON_OBJECT('id', OLD.id, 'ICO', OLD.ICO, 'NAZEVPODNI', OLD.NAZEVPODNI, 'SIDLO', OLD.SIDLO,
            'ULICECISLO', OLD.ULICECISLO, 'PSC', OLD.PSC, 'POSTA', OLD.POSTA, 'TELEFON', OLD.TELEFON,
            'KOD_PLATCE', OLD.KOD_PLATCE, 'EMAILOBJ', OLD.EMAILOBJ, 'SLEVA', CAST(OLD.SLEVA AS CHAR)),
        JSON_OBJECT('id', NEW.id, 'ICO', NEW.ICO, 'NAZEVPODNI', NEW.NAZEVPODNI, 'SIDLO', NEW.SIDLO,
            'ULICECISLO', NEW.ULICECISLO, 'PSC', NEW.PSC, 'POSTA', NEW.POSTA, 'TELEFON', NEW.TELEFON,
            'KOD_PLATCE', NEW.KOD_PLATCE, 'EMAILOBJ', NEW.EMAILOBJ, 'SLEVA', CAST(NEW.SLEVA AS CHAR)), @vorlany_historie_adresar,
        @vorlany_historie_adresar_retezec)//
CREATE OR REPLACE TRIGGER adresar_historie_smazani AFTER DELETE ON adresar FOR EACH ROW
    CALL historie_zapis('adresar', OLD.id, NULL, OLD.ICO,
        JSON_OBJECT('id', OLD.id, 'ICO', OLD.ICO, 'NAZEVPODNI', OLD.NAZEVPODNI, 'SIDLO', OLD.SIDLO,
            'ULICECISLO', OLD.ULICECISLO, 'PSC', OLD.PSC, 'POSTA', OLD.POSTA, 'TELEFON', OLD.TELEFON,
            'KOD_PLATCE', OLD.KOD_PLATCE, 'EMAILOBJ', OLD.EMAILOBJ, 'SLEVA', CAST(OLD.SLEVA AS CHAR)), NULL, @vorlany_historie_adresar,
        @vorlany_historie_adresar_retezec)//
DELIMITER ;
