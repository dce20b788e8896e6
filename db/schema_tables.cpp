// The one portable schema: every table, index and view of the system, as data for the schema
// applier (db/schema.cpp). Tables are grouped by the subsystem that writes them; SCHEMA.md gives
// each table's duty and writer.
//
// Portability rules kept here:
// - types both engines read alike: INTEGER, SMALLINT, BIGINT, DOUBLE PRECISION, NUMERIC(18,4),
//   TEXT; dates and times are TEXT ('yyyy-MM-dd' or 'yyyy-MM-dd HH:mm:ss');
// - texts are TEXT without a length: SQLite never enforces a VARCHAR length, so a length would
//   make PostgreSQL alone refuse a long value; widths are the forms' business;
// - flags and counters read as 0/1 are NOT NULL DEFAULT 0, so "x <> 1" never meets NULL;
// - where the data must be unique (a registered code, a product's route record, its latest
//   step, a stock row) a unique index says so and the writers rely on it.
#include "schema_defs.h"

namespace mes::db::schema {

const TableDef kTables[] = {
    // ---- core: accounts, log, settings, counters -------------------------------------------
    {"tabPower", R"(CREATE TABLE tabPower (
        ID @ID@,
        Acct TEXT NOT NULL,
        Pwd TEXT NOT NULL DEFAULT '',
        Qx TEXT NOT NULL DEFAULT '',
        Remark TEXT,
        PlaceId TEXT NOT NULL DEFAULT ''))"},
    {"TabOperRecord", R"(CREATE TABLE TabOperRecord (
        ID @ID@,
        ManID TEXT,
        OperDate TEXT,
        IpAddress TEXT,
        OperType TEXT,
        WinFlag TEXT,
        Remark TEXT))"},
    // Settings rows by fixed id (row 10 with int1 7: int2 1 records the login as the shift's man).
    {"tabini", R"(CREATE TABLE tabini (
        ID INTEGER NOT NULL PRIMARY KEY,
        int1 INTEGER NOT NULL DEFAULT 0,
        int2 INTEGER NOT NULL DEFAULT 0))"},
    // Counter rows by fixed id (0 record number, 1 in-bills, 2 out-bills and receipts,
    // 31/32 repair in/out, 33 repair records); raised with UPDATE ... RETURNING.
    {"TabAuthor", R"(CREATE TABLE TabAuthor (
        ID INTEGER NOT NULL PRIMARY KEY,
        AuthorNum INTEGER NOT NULL DEFAULT 0))"},

    // ---- registers: products, clients --------------------------------------------------------
    {"tabPrdtType", R"(CREATE TABLE tabPrdtType (
        PrdtTypeId @ID@,
        pPrdtType INTEGER NOT NULL DEFAULT 0,
        prdtName TEXT))"},
    {"tabProduct", R"(CREATE TABLE tabProduct (
        ID @ID@,
        ProductNO TEXT NOT NULL,
        ProductName TEXT,
        BarCode TEXT,
        TypeID INTEGER,
        CUnit TEXT,
        specs TEXT,
        CostPrice NUMERIC(18,4) NOT NULL DEFAULT 0,
        SellPrice NUMERIC(18,4) NOT NULL DEFAULT 0,
        UpLimit NUMERIC(18,4) NOT NULL DEFAULT 0,
        LowLimit NUMERIC(18,4) NOT NULL DEFAULT 0,
        Rebate NUMERIC(18,4) NOT NULL DEFAULT 0,
        Remark TEXT,
        PImage @BLOB@,
        PImageExt TEXT,
        DuctClass TEXT,
        Ccode TEXT,
        CSFlag SMALLINT NOT NULL DEFAULT 0,
        grouptype TEXT,
        Classtype TEXT,
        workType TEXT,
        ReportType TEXT,
        isStop SMALLINT NOT NULL DEFAULT 0,
        Is_finished_product SMALLINT NOT NULL DEFAULT 0))"},
    {"tabCltType", R"(CREATE TABLE tabCltType (
        Id @ID@,
        pCltType INTEGER NOT NULL DEFAULT 0,
        CltName TEXT))"},
    // ID 1 and 2 are the default supplier and client; ERP partners keep their partner number.
    {"tabClient", R"(CREATE TABLE tabClient (
        ID @ID@,
        ClientNO TEXT,
        ClientName TEXT,
        CSFlag SMALLINT NOT NULL DEFAULT 0,
        classID INTEGER,
        TypeID INTEGER,
        ClGrdID TEXT,
        CreditDegree NUMERIC(18,4) NOT NULL DEFAULT 0,
        Rebate NUMERIC(18,4) NOT NULL DEFAULT 0,
        AccountRec NUMERIC(18,4) NOT NULL DEFAULT 0,
        ManName TEXT,
        Phone TEXT,
        Fax TEXT,
        Mobile TEXT,
        ImpInfo TEXT,
        AccountNo TEXT,
        DutiesNo TEXT,
        Address TEXT,
        Commerce TEXT,
        Remark TEXT))"},

    // ---- lines, stations, routes -------------------------------------------------------------
    {"tabLine", R"(CREATE TABLE tabLine (
        ID @ID@,
        LineNum INTEGER NOT NULL DEFAULT 0,
        lineName TEXT NOT NULL,
        Remark TEXT,
        manName TEXT))"},
    // Stations; WholeNo is the class position (0 assembly .. 4 completion).
    {"TabWorkProcedure", R"(CREATE TABLE TabWorkProcedure (
        ID @ID@,
        WorkName TEXT NOT NULL,
        WholeNo INTEGER NOT NULL DEFAULT 0,
        Remark TEXT,
        workFlag SMALLINT NOT NULL DEFAULT 0))"},
    // Station functions of the workstation program (0 none, 1 assembly .. 8 two-step
    // resistance); fixed ids.
    {"tabModule", R"(CREATE TABLE tabModule (
        ID INTEGER NOT NULL PRIMARY KEY,
        moduleName TEXT NOT NULL))"},
    // Route steps of a product.
    {"tabWorkFlow", R"(CREATE TABLE tabWorkFlow (
        ID @ID@,
        DuctID INTEGER NOT NULL,
        OrderID INTEGER NOT NULL DEFAULT 0,
        WorkNo TEXT,
        WorkName TEXT,
        Remark TEXT,
        workFlag SMALLINT NOT NULL DEFAULT 0,
        isEnd SMALLINT NOT NULL DEFAULT 0,
        workNum NUMERIC(18,4) NOT NULL DEFAULT 0,
        MinNum NUMERIC(18,4) NOT NULL DEFAULT 0,
        MaxNum NUMERIC(18,4) NOT NULL DEFAULT 0,
        mUnit TEXT DEFAULT '',
        mNO INTEGER NOT NULL DEFAULT 0,
        modelNO INTEGER NOT NULL DEFAULT 0,
        proworkID INTEGER NOT NULL))"},
    // Routing codes; toWorkID -1 means "to the next station"; iState is the list position.
    {"tabRouting", R"(CREATE TABLE tabRouting (
        ID @ID@,
        RoutNo TEXT NOT NULL,
        Routname TEXT,
        WorkTxt TEXT,
        Remark TEXT,
        ToWork TEXT,
        toWorkID INTEGER NOT NULL DEFAULT -1,
        iState INTEGER NOT NULL DEFAULT 0))"},
    // Shift rows, one per route step of a saved schedule; the latest row of a line names the
    // line's current product.
    {"tabSetWrkGrp", R"(CREATE TABLE tabSetWrkGrp (
        ID @ID@,
        Curdate TEXT,
        WorkTxt TEXT,
        GroupNo INTEGER,
        ManName TEXT,
        DuctID INTEGER,
        OrgName TEXT))"},
    // Production tasks. The per-station counter columns are added at run time (one quoted
    // column per sequenced station); only the fixed columns stand here.
    {"tabCurTask", R"(CREATE TABLE tabCurTask (
        ID @ID@,
        DuctId INTEGER NOT NULL,
        sNumber INTEGER NOT NULL DEFAULT 0,
        DoNumber INTEGER NOT NULL DEFAULT 0,
        NowDate TEXT,
        LastDate TEXT,
        proType TEXT,
        Remark TEXT,
        finish SMALLINT NOT NULL DEFAULT 0,
        GrupNum INTEGER NOT NULL DEFAULT 0))"},

    // ---- barcodes and route records ----------------------------------------------------------
    // Registered codes; iflag 0 batch, 1 product, 2 packing, 3 routing code, 4 staff badge.
    {"tabCrtCode", R"(CREATE TABLE tabCrtCode (
        ID @ID@,
        TmpCode TEXT NOT NULL,
        CrtDate TEXT,
        DuctID INTEGER,
        iflag INTEGER NOT NULL,
        ClientNo TEXT,
        IsScrap SMALLINT NOT NULL DEFAULT 0,
        taskNO TEXT,
        Printdate TEXT))"},
    // One route record per product barcode; iType 0 open, 1 finished, 2 scrapped.
    {"tabCodeBring", R"(CREATE TABLE tabCodeBring (
        ID @ID@,
        CrtCode TEXT NOT NULL,
        DuctID INTEGER,
        CurDate TEXT,
        iType SMALLINT NOT NULL DEFAULT 0,
        GroupNo INTEGER,
        Instore SMALLINT NOT NULL DEFAULT 0,
        EditionNo TEXT))"},
    // Station steps; exactly one step of a record has isEnd 1 (the latest); nValue is the
    // measured value saved with the step (0 where nothing is measured).
    {"tabCodeBringSub", R"(CREATE TABLE tabCodeBringSub (
        ID @ID@,
        pID INTEGER NOT NULL,
        CurDate TEXT,
        RoutNo TEXT,
        WorkTxt TEXT,
        WorkID INTEGER,
        ManName TEXT,
        Remark TEXT,
        ToWork TEXT,
        ToworkID INTEGER NOT NULL DEFAULT -1,
        iState SMALLINT NOT NULL DEFAULT 0,
        isEnd SMALLINT NOT NULL DEFAULT 0,
        nValue DOUBLE PRECISION NOT NULL DEFAULT 0))"},
    {"tabCodeRelation", R"(CREATE TABLE tabCodeRelation (
        ID @ID@,
        ptCode TEXT NOT NULL,
        cldCode TEXT NOT NULL))"},

    // ---- material loading and station stock --------------------------------------------------
    {"tabWorkshopDuct", R"(CREATE TABLE tabWorkshopDuct (
        ID @ID@,
        LineID INTEGER NOT NULL,
        ProWorkID INTEGER NOT NULL,
        DuctID INTEGER NOT NULL,
        SNumber DOUBLE PRECISION NOT NULL DEFAULT 0,
        MBarCode TEXT NOT NULL DEFAULT ''))"},
    // Loadings (xFlag 0) and returns (xFlag 1, negative SNumber).
    {"tabAddMaterial", R"(CREATE TABLE tabAddMaterial (
        ID @ID@,
        Curdate TEXT,
        LineID INTEGER,
        workID INTEGER,
        MDuctID INTEGER,
        barCode TEXT,
        SNumber DOUBLE PRECISION NOT NULL DEFAULT 0,
        manName TEXT,
        xFlag SMALLINT NOT NULL DEFAULT 0))"},

    // ---- packing and store entry -------------------------------------------------------------
    // Packing list waiting for store entry; PlaceID names the packing place (line and
    // station) that scanned the row, so a store entry books only its own place's rows.
    {"tempEnter", R"(CREATE TABLE tempEnter (
        ID @ID@,
        EnterDate TEXT,
        DuctID INTEGER,
        DuctNO TEXT,
        Ductname TEXT,
        barcode TEXT NOT NULL,
        finFlag SMALLINT NOT NULL DEFAULT 0,
        PlaceID TEXT NOT NULL DEFAULT ''))"},
    {"tabCodeRelation2", R"(CREATE TABLE tabCodeRelation2 (
        ID @ID@,
        ptCode TEXT NOT NULL,
        cldCode TEXT NOT NULL))"},
    {"tabProEnter", R"(CREATE TABLE tabProEnter (
        ID @ID@,
        BarCode TEXT NOT NULL,
        FCode TEXT,
        EnterDate TEXT,
        DuctNO TEXT,
        DuctName TEXT))"},

    // ---- notice board ------------------------------------------------------------------------
    {"tabBoard", R"(CREATE TABLE tabBoard (
        Id @ID@,
        SendDate TEXT,
        Message TEXT))"},
    // Read marks per computer.
    {"tabBoardsub", R"(CREATE TABLE tabBoardsub (
        ID @ID@,
        HostName TEXT NOT NULL,
        Pid INTEGER NOT NULL DEFAULT 0))"},
};
const std::size_t kTableCount = std::size(kTables);

const char* const kIndexes[] = {
    "CREATE UNIQUE INDEX ux_tabPower_Acct ON tabPower (lower(Acct))",
    "CREATE UNIQUE INDEX ux_tabProduct_ProductNO ON tabProduct (ProductNO)",
    "CREATE INDEX ix_tabWorkFlow_Duct_Station ON tabWorkFlow (DuctID, proworkID)",
    "CREATE INDEX ix_tabWorkFlow_Duct_Flag_Order ON tabWorkFlow (DuctID, workFlag, OrderID)",
    "CREATE INDEX ix_tabSetWrkGrp_Group_ID ON tabSetWrkGrp (GroupNo, ID)",
    "CREATE INDEX ix_tabCurTask_Duct_Line_Finish ON tabCurTask (DuctId, GrupNum, finish)",
    "CREATE UNIQUE INDEX ux_tabCrtCode_TmpCode ON tabCrtCode (TmpCode)",
    "CREATE UNIQUE INDEX ux_tabCodeBring_CrtCode ON tabCodeBring (CrtCode)",
    "CREATE INDEX ix_tabCodeBringSub_pID ON tabCodeBringSub (pID)",
    "CREATE UNIQUE INDEX ux_tabCodeBringSub_latest ON tabCodeBringSub (pID) WHERE isEnd = 1",
    "CREATE INDEX ix_tabCodeRelation_ptCode ON tabCodeRelation (ptCode)",
    "CREATE INDEX ix_tabCodeRelation_cldCode ON tabCodeRelation (cldCode)",
    "CREATE UNIQUE INDEX ux_tabWorkshopDuct_key ON tabWorkshopDuct "
    "(LineID, ProWorkID, DuctID, MBarCode)",
    "CREATE UNIQUE INDEX ux_tempEnter_barcode ON tempEnter (barcode)",
    "CREATE INDEX ix_tabCodeRelation2_ptCode ON tabCodeRelation2 (ptCode)",
    "CREATE INDEX ix_tabCodeRelation2_cldCode ON tabCodeRelation2 (cldCode)",
    "CREATE UNIQUE INDEX ux_tabProEnter_BarCode ON tabProEnter (BarCode)",
};
const std::size_t kIndexCount = std::size(kIndexes);

const ViewDef kViews[] = {
    {"ViewWorkShopDuct",
     "SELECT LineID, ProWorkID, DuctID, SUM(SNumber) AS SNum FROM tabWorkshopDuct "
     "GROUP BY LineID, ProWorkID, DuctID"},
    {"DuctJoinBar",
     "SELECT tabProduct.ProductNO, tabProduct.ProductName, tabCrtCode.TmpCode, "
     "tabProduct.DuctClass FROM tabCrtCode INNER JOIN tabProduct "
     "ON tabCrtCode.DuctID = tabProduct.ID"},
};
const std::size_t kViewCount = std::size(kViews);

}  // namespace mes::db::schema
