// The one portable schema: every table, index and view of the system, as data for the schema
// applier (db/schema.cpp). Tables are grouped by the subsystem that writes them; SCHEMA.md gives
// each table's duty and writer.
//
// Portability rules kept here:
// - types both engines read alike: INTEGER, SMALLINT, BIGINT, DOUBLE PRECISION, NUMERIC(18,4),
//   TEXT; dates and times are TEXT ('yyyy-MM-dd' or 'yyyy-MM-dd HH:mm:ss');
// - texts are TEXT without a length: SQLite never enforces a VARCHAR length, so a length would
//   make PostgreSQL alone refuse a long value; widths are the forms' business;
// - flags read as 0/1, and counts that statements raise, lower or compare, are NOT NULL DEFAULT 0,
//   so "x <> 1" never meets NULL and "x = x + n" never turns NULL; values typed into forms
//   (prices, limits, pay) only default to 0;
// - a column that holds another table's integer id and is joined with it is INTEGER (PostgreSQL
//   compares no text with an integer): writers bind NULL, never '', for "no id";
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
        CostPrice NUMERIC(18,4) DEFAULT 0,
        SellPrice NUMERIC(18,4) DEFAULT 0,
        UpLimit NUMERIC(18,4) DEFAULT 0,
        LowLimit NUMERIC(18,4) DEFAULT 0,
        Rebate NUMERIC(18,4) DEFAULT 0,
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
    // TypeID is the type's position in its code category (TabGramCode.RecordID, joined with
    // it), so an ERP region code has to be mapped to a position before it is stored.
    {"tabClient", R"(CREATE TABLE tabClient (
        ID @ID@,
        ClientNO TEXT,
        ClientName TEXT,
        CSFlag SMALLINT NOT NULL DEFAULT 0,
        classID INTEGER,
        TypeID INTEGER,
        ClGrdID TEXT,
        CreditDegree NUMERIC(18,4) DEFAULT 0,
        Rebate NUMERIC(18,4) DEFAULT 0,
        AccountRec NUMERIC(18,4) DEFAULT 0,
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
        workNum NUMERIC(18,4) DEFAULT 0,
        MinNum NUMERIC(18,4) DEFAULT 0,
        MaxNum NUMERIC(18,4) DEFAULT 0,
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
    // ClientNo is the client's tabClient.ID (joined with it), NULL when the code has none.
    {"tabCrtCode", R"(CREATE TABLE tabCrtCode (
        ID @ID@,
        TmpCode TEXT NOT NULL,
        CrtDate TEXT,
        DuctID INTEGER,
        iflag INTEGER NOT NULL,
        ClientNo INTEGER,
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

    // ---- core: organisation, staff, code dictionary, column choices --------------------------
    // Departments by hierarchical code (parent code + 2 digits); ChdNum hands out child codes.
    {"TabOrg", R"(CREATE TABLE TabOrg (
        OrgID TEXT NOT NULL PRIMARY KEY,
        POrgID TEXT,
        GradeNo INTEGER NOT NULL DEFAULT 0,
        OrgName TEXT,
        MangerID TEXT,
        State TEXT,
        Remark TEXT,
        ChdNum INTEGER NOT NULL DEFAULT 0))"},
    // Staff by code (department code + 3 digits); Barcode is the badge (a tabCrtCode kind 4).
    {"TabMan", R"(CREATE TABLE TabMan (
        ManID TEXT NOT NULL PRIMARY KEY,
        OrgID TEXT,
        ManName TEXT,
        Age INTEGER DEFAULT 0,
        Sex SMALLINT NOT NULL DEFAULT 0,
        Learn SMALLINT DEFAULT 0,
        CardNo TEXT,
        Address TEXT,
        ZIP TEXT,
        Tel TEXT,
        Remark TEXT,
        TypeID INTEGER DEFAULT 0,
        Barcode TEXT,
        basePay NUMERIC(18,4) DEFAULT 0,
        PrizePay NUMERIC(18,4) DEFAULT 0,
        otherPay NUMERIC(18,4) DEFAULT 0,
        TolPay NUMERIC(18,4) DEFAULT 0,
        pPath TEXT,
        PImage @BLOB@,
        Jobs TEXT,
        isGo SMALLINT NOT NULL DEFAULT 0))"},
    // Staff types (rows with TypeID > 0 name them).
    {"TabRule", R"(CREATE TABLE TabRule (
        ID @ID@,
        TypeID INTEGER NOT NULL DEFAULT 0,
        MyCode TEXT))"},
    // Recommendations between staff members.
    {"TabIntro", R"(CREATE TABLE TabIntro (
        ID @ID@,
        IntroID TEXT,
        IntroedID TEXT,
        IntrTime TEXT,
        Remark TEXT))"},
    // Code dictionary: categories 0..27, RecordID is the order within a category.
    {"TabGramCode", R"(CREATE TABLE TabGramCode (
        ID @ID@,
        TypeID INTEGER NOT NULL,
        RecordID INTEGER NOT NULL DEFAULT 0,
        MyCode TEXT,
        Remark TEXT))"},
    // Visible report columns per window number, shared by all users.
    {"tabvisible", R"(CREATE TABLE tabvisible (
        ID @ID@,
        WinFlag INTEGER NOT NULL,
        Colflag TEXT NOT NULL DEFAULT ''))"},

    // ---- production: process files, plans, defective goods, test groups ----------------------
    {"tabProFile", R"(CREATE TABLE tabProFile (
        ID @ID@,
        ProfileNO TEXT NOT NULL,
        DuctID INTEGER,
        CurDate TEXT,
        AuditDate TEXT,
        editionNO TEXT,
        Remark TEXT,
        isdel SMALLINT NOT NULL DEFAULT 0,
        AuditFlag SMALLINT NOT NULL DEFAULT 0,
        DelDate TEXT))"},
    // Material lines of a process file; isAuto 1: the station consumes from its stock itself.
    {"tabProFileSub", R"(CREATE TABLE tabProFileSub (
        ID @ID@,
        PID INTEGER NOT NULL,
        WorkID INTEGER,
        DuctID INTEGER,
        Number INTEGER NOT NULL DEFAULT 0,
        Remark TEXT,
        isAuto SMALLINT NOT NULL DEFAULT 0))"},
    {"tabProducePlan", R"(CREATE TABLE tabProducePlan (
        ID @ID@,
        PlanNO TEXT,
        Dofin SMALLINT NOT NULL DEFAULT 0))"},
    {"tabProducePlanSub", R"(CREATE TABLE tabProducePlanSub (
        ID @ID@,
        Pid INTEGER NOT NULL,
        ProductId INTEGER,
        CurNumber INTEGER NOT NULL DEFAULT 0,
        beginDoNum INTEGER NOT NULL DEFAULT 0))"},
    // Defective-goods bills.
    {"tabErrDuct", R"(CREATE TABLE tabErrDuct (
        ID @ID@,
        OrderNo TEXT NOT NULL,
        DuctID INTEGER,
        CodeBar TEXT,
        ComeNum NUMERIC(18,4) DEFAULT 0,
        errNum NUMERIC(18,4) DEFAULT 0,
        Reason TEXT,
        Howdeal TEXT,
        Clientid INTEGER,
        workMan TEXT,
        curDate TEXT,
        AuditFlag SMALLINT NOT NULL DEFAULT 0))"},
    // Test groups with pass-rate targets in percent (OpenOk unpacking, test1..test4 stations).
    {"tabTestType", R"(CREATE TABLE tabTestType (
        ID @ID@,
        typeName TEXT,
        OpenOk NUMERIC(18,4) DEFAULT 0,
        test1 NUMERIC(18,4) DEFAULT 0,
        test2 NUMERIC(18,4) DEFAULT 0,
        test3 NUMERIC(18,4) DEFAULT 0,
        test4 NUMERIC(18,4) DEFAULT 0))"},

    // ---- products: movement check and material lists touched when a product stops -----------
    {"tabStoreduct", R"(CREATE TABLE tabStoreduct (
        ID @ID@,
        Ductid INTEGER))"},
    {"TabGroupMateriel", R"(CREATE TABLE TabGroupMateriel (
        ID @ID@,
        DuctId INTEGER))"},
    {"TabMateriel", R"(CREATE TABLE TabMateriel (
        ID @ID@,
        ductId INTEGER,
        AuditFlag SMALLINT NOT NULL DEFAULT 0))"},

    // ---- stores and purchasing ---------------------------------------------------------------
    {"tabPlace", R"(CREATE TABLE tabPlace (
        ID @ID@,
        PlaceName TEXT,
        placeNo TEXT))"},
    {"tabStorage", R"(CREATE TABLE tabStorage (
        ID @ID@,
        PlaceID INTEGER,
        ProductID INTEGER,
        sNumber NUMERIC(18,4) NOT NULL DEFAULT 0))"},
    // Store bill lines; a bill is the rows of one wholeNO (WinFlag 1 in-bill, 2 out-bill).
    {"TovicStore", R"(CREATE TABLE TovicStore (
        ID @ID@,
        billNO TEXT,
        WinFlag SMALLINT NOT NULL DEFAULT 0,
        xFlag SMALLINT NOT NULL DEFAULT 0,
        Curdate TEXT,
        PlaceID TEXT,
        ClientID INTEGER,
        InOutType TEXT,
        man TEXT,
        DuctID INTEGER,
        BarCode TEXT,
        number NUMERIC(18,4) DEFAULT 0,
        uPrice NUMERIC(18,4) DEFAULT 0,
        AllMoney NUMERIC(18,4) DEFAULT 0,
        Remark TEXT,
        wholeNO INTEGER NOT NULL,
        isCreate SMALLINT NOT NULL DEFAULT 0,
        isSend INTEGER NOT NULL DEFAULT 0,
        crtReDate TEXT))"},
    // Purchase orders and their lines.
    {"TabInOrder", R"(CREATE TABLE TabInOrder (
        OrderID @ID@,
        OrderNo TEXT,
        FinFlag SMALLINT NOT NULL DEFAULT 0))"},
    {"TabInOrderSub", R"(CREATE TABLE TabInOrderSub (
        ID @ID@,
        OrderID INTEGER NOT NULL,
        CurNumber NUMERIC(18,4) NOT NULL DEFAULT 0,
        FetchNum NUMERIC(18,4) NOT NULL DEFAULT 0))"},
    // Inspection requests and their lines (CNumber: quantity already taken into receipts).
    {"tabToTest", R"(CREATE TABLE tabToTest (
        ComeInID @ID@,
        ComeInNo TEXT,
        FinFlag SMALLINT NOT NULL DEFAULT 0,
        AuditFlag SMALLINT NOT NULL DEFAULT 0))"},
    {"tabToTestSub", R"(CREATE TABLE tabToTestSub (
        ID @ID@,
        ComeInID INTEGER NOT NULL,
        ProductID INTEGER,
        RecNumber NUMERIC(18,4) NOT NULL DEFAULT 0,
        CNumber NUMERIC(18,4) NOT NULL DEFAULT 0,
        UPrice NUMERIC(18,4) DEFAULT 0,
        TaxRate NUMERIC(18,4) DEFAULT 0,
        TolMoney NUMERIC(18,4) DEFAULT 0,
        OrderSubID INTEGER,
        OrderNO TEXT))"},
    // Purchase receipts.
    {"tabComeIn", R"(CREATE TABLE tabComeIn (
        ComeInID @ID@,
        ComeInNo TEXT NOT NULL,
        InDate TEXT,
        SupplyID INTEGER,
        PayModeID INTEGER DEFAULT 0,
        PayNum NUMERIC(18,4) DEFAULT 0,
        ManID TEXT,
        Remark TEXT,
        PayDate TEXT,
        FinFlag SMALLINT NOT NULL DEFAULT 0,
        Contract TEXT,
        PlaceID INTEGER,
        WholeNo INTEGER,
        AuditFlag SMALLINT NOT NULL DEFAULT 0,
        StrikeFlag SMALLINT NOT NULL DEFAULT 0))"},
    {"tabComeInSub", R"(CREATE TABLE tabComeInSub (
        ID @ID@,
        ComeInID INTEGER NOT NULL,
        ProductID INTEGER,
        CNumber NUMERIC(18,4) NOT NULL DEFAULT 0,
        UPrice NUMERIC(18,4) DEFAULT 0,
        TaxRate NUMERIC(18,4) DEFAULT 0,
        TolMoney NUMERIC(18,4) DEFAULT 0,
        BackNum NUMERIC(18,4) DEFAULT 0,
        BarCode TEXT,
        priBillID INTEGER,
        PriBillNO TEXT,
        OrderSubId INTEGER,
        OrderNO TEXT))"},
    // Purchase returns (read only: a referenced receipt cannot be deleted).
    {"TabComeInBackSub", R"(CREATE TABLE TabComeInBackSub (
        ID @ID@,
        ComeInNo TEXT))"},
    // Payments of receipts (read only: a paid receipt cannot be deleted).
    {"tabPaySub", R"(CREATE TABLE tabPaySub (
        ID @ID@,
        ComeInID INTEGER,
        PayIt NUMERIC(18,4) NOT NULL DEFAULT 0))"},

    // ---- repair ------------------------------------------------------------------------------
    // After-sales repair receipts; Wgoto "退厂" or "退库".
    {"tabRepairComein", R"(CREATE TABLE tabRepairComein (
        ID @ID@,
        ComeinNO TEXT,
        ClientID INTEGER,
        billman TEXT,
        ComeinDate TEXT,
        CompleteDate TEXT,
        Remark TEXT,
        Wgoto TEXT,
        AuditFlag SMALLINT NOT NULL DEFAULT 0,
        FinFlag SMALLINT NOT NULL DEFAULT 0))"},
    // Received machines; CSflag is the repair state the after-sales record and the issue
    // advance; isok the unpacking value; FinFlag 0 while the machine is in the repair store.
    {"tabRepairComeinSub", R"(CREATE TABLE tabRepairComeinSub (
        ID @ID@,
        PID INTEGER NOT NULL,
        ProductID INTEGER,
        MachineBarCode TEXT,
        ClientModel TEXT,
        ComeReason TEXT,
        remark TEXT,
        isok SMALLINT NOT NULL DEFAULT 0,
        CSflag SMALLINT NOT NULL DEFAULT 0,
        FinFlag SMALLINT NOT NULL DEFAULT 0))"},
    // Repair issue bills; Gotowhere "退厂" or "退库".
    {"tabRepairOut", R"(CREATE TABLE tabRepairOut (
        ID @ID@,
        BillNO TEXT,
        ClientID INTEGER,
        Gotowhere TEXT,
        OutDate TEXT,
        Place TEXT,
        Remark TEXT,
        billMan TEXT,
        AuditFlag SMALLINT NOT NULL DEFAULT 0,
        FinFlag SMALLINT NOT NULL DEFAULT 0))"},
    // Issued machines; ComeId is the receipt line (tabRepairComeinSub.ID) of the machine.
    {"tabRepairOutSub", R"(CREATE TABLE tabRepairOutSub (
        ID @ID@,
        PID INTEGER NOT NULL,
        MachineBarCode TEXT,
        remark TEXT,
        ComeId INTEGER))"},
    // Repair records: WinFlag 0 production ("维修"/"报废"), 1 after-sales ("内修"/"外修").
    {"tabRepairRecord", R"(CREATE TABLE tabRepairRecord (
        ID @ID@,
        BillNO TEXT NOT NULL,
        MachineBarCode TEXT,
        RepairType TEXT,
        ReDate TEXT,
        reMan TEXT,
        reason TEXT,
        Remark TEXT,
        ClientName TEXT,
        WorkPlace TEXT,
        WinFlag SMALLINT NOT NULL DEFAULT 0,
        FinFlag SMALLINT NOT NULL DEFAULT 0))"},
    // Repair record lines; moduleNa and ComId are product ids (joined with tabProduct.ID).
    {"tabRepairRecordSub", R"(CREATE TABLE tabRepairRecordSub (
        ID @ID@,
        PID INTEGER NOT NULL,
        moduleBarcode TEXT,
        moduleNa INTEGER,
        repairMan TEXT,
        reDate TEXT,
        ComId INTEGER,
        componentWork TEXT,
        combarcode TEXT,
        componentNum NUMERIC(18,4) DEFAULT 0,
        joinWork TEXT,
        joindescribe TEXT,
        errorReason TEXT,
        joinnum TEXT))"},
    // Barcode replacements: iFlag 1 inside a product, 2 a finished product's own code.
    {"tabReplaceCode", R"(CREATE TABLE tabReplaceCode (
        ID @ID@,
        rpDate TEXT,
        fuCode TEXT NOT NULL DEFAULT '',
        oldCode TEXT,
        newCode TEXT,
        iFlag SMALLINT NOT NULL DEFAULT 0))"},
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
    // A binding is kept once; the pair also serves lookups by parent.
    "CREATE UNIQUE INDEX ux_tabCodeRelation_pair ON tabCodeRelation (ptCode, cldCode)",
    "CREATE INDEX ix_tabCodeRelation_cldCode ON tabCodeRelation (cldCode)",
    "CREATE UNIQUE INDEX ux_tabWorkshopDuct_key ON tabWorkshopDuct "
    "(LineID, ProWorkID, DuctID, MBarCode)",
    "CREATE UNIQUE INDEX ux_tempEnter_barcode ON tempEnter (barcode)",
    "CREATE INDEX ix_tabCodeRelation2_ptCode ON tabCodeRelation2 (ptCode)",
    "CREATE INDEX ix_tabCodeRelation2_cldCode ON tabCodeRelation2 (cldCode)",
    "CREATE UNIQUE INDEX ux_tabProEnter_BarCode ON tabProEnter (BarCode)",
    "CREATE INDEX ix_tabBoardsub_HostName ON tabBoardsub (HostName)",
    // Names and codes the editors keep unique; a duplicate station name would also break the
    // task table's per-station columns.
    "CREATE UNIQUE INDEX ux_TabWorkProcedure_WorkName ON TabWorkProcedure (WorkName)",
    "CREATE UNIQUE INDEX ux_tabRouting_RoutNo ON tabRouting (RoutNo)",
    "CREATE UNIQUE INDEX ux_tabErrDuct_OrderNo ON tabErrDuct (OrderNo)",
    "CREATE UNIQUE INDEX ux_tabComeIn_ComeInNo ON tabComeIn (ComeInNo)",
    "CREATE UNIQUE INDEX ux_tabRepairRecord_BillNO ON tabRepairRecord (BillNO)",
    // One column choice per window (upsert on WinFlag).
    "CREATE UNIQUE INDEX ux_tabvisible_WinFlag ON tabvisible (WinFlag)",
    "CREATE INDEX ix_TabMan_OrgID ON TabMan (OrgID)",
    "CREATE INDEX ix_TabGramCode_Type_Record ON TabGramCode (TypeID, RecordID)",
    "CREATE INDEX ix_tabProFile_DuctID ON tabProFile (DuctID)",
    "CREATE INDEX ix_tabProFileSub_PID ON tabProFileSub (PID)",
    "CREATE INDEX ix_tabProducePlanSub_Pid ON tabProducePlanSub (Pid)",
    "CREATE INDEX ix_TovicStore_wholeNO ON TovicStore (wholeNO)",
    "CREATE INDEX ix_TovicStore_BarCode ON TovicStore (BarCode)",
    "CREATE INDEX ix_TabInOrderSub_OrderID ON TabInOrderSub (OrderID)",
    "CREATE INDEX ix_tabToTestSub_ComeInID ON tabToTestSub (ComeInID)",
    "CREATE INDEX ix_tabComeInSub_ComeInID ON tabComeInSub (ComeInID)",
    "CREATE INDEX ix_tabRepairComeinSub_PID ON tabRepairComeinSub (PID)",
    "CREATE INDEX ix_tabRepairComeinSub_MachineBarCode ON tabRepairComeinSub (MachineBarCode)",
    "CREATE INDEX ix_tabRepairOutSub_PID ON tabRepairOutSub (PID)",
    "CREATE INDEX ix_tabRepairOutSub_ComeId ON tabRepairOutSub (ComeId)",
    "CREATE INDEX ix_tabRepairRecord_MachineBarCode ON tabRepairRecord (MachineBarCode)",
    "CREATE INDEX ix_tabRepairRecordSub_PID ON tabRepairRecordSub (PID)",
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
    // One row per received machine; the issue joins by its receipt line, so a machine received
    // twice is issued against the right receipt. wGoto is where the issue sent it (the
    // receipt's planned destination until then); Outdate stays NULL until issued.
    {"RepairView",
     "SELECT tabRepairComein.ClientID AS ClientId, tabRepairComeinSub.ProductID AS productID, "
     "tabRepairComeinSub.MachineBarCode, tabRepairComein.ComeinDate AS Comeindate, "
     "tabRepairOut.OutDate AS Outdate, "
     "COALESCE(tabRepairOut.Gotowhere, tabRepairComein.Wgoto) AS wGoto "
     "FROM tabRepairComein INNER JOIN tabRepairComeinSub "
     "ON tabRepairComeinSub.PID = tabRepairComein.ID "
     "LEFT JOIN tabRepairOutSub ON tabRepairOutSub.ComeId = tabRepairComeinSub.ID "
     "LEFT JOIN tabRepairOut ON tabRepairOut.ID = tabRepairOutSub.PID"},
};
// salerepiarVIEW and saleRepairview2 (sales joined with repair receipts) are made by the schema steps (schema.cpp).
const std::size_t kViewCount = std::size(kViews);

}  // namespace mes::db::schema
