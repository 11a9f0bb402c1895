// The keyword tables of the language: the statement table and the sixteen
// secondary tables (built-in functions, the context words of single
// statements and the words that the code generator emits).
//
// Rows: code word, name, flags (statements only), parser token, listing
// handler. The link fields are filled by pkeywd_init and skeywd_init.
#include "language/keywords.h"

using namespace ptok;

// Statement keywords, in recognition order within names that begin alike.
constexpr pkeywd_row pkeywd_table[PKEYWD_ROWS + 1] = {
    {0x04DF, "PAUSE ", 0x90, Rx7ffb, LH_NOTHING},
    {0x04E8, "PRINT #", 0x80, Rxd18c, LH_EXPRESSION_LIST},
    {0x04F4, "PRINT ALL IS ", 0x80, Rxc7ea, LH_EXPRESSION_LIST},
    {0x04FF, "PRINTER IS ", 0x80, Rxc7ea, LH_EXPRESSION_LIST},
    {0x050A, "PRINT LABEL ", 0x80, Rxd1d2, LH_EXPRESSION_LIST},
    {0x0515, "PRINT USING ", 0x80, Rxc6ae, LH_USING},
    {0x051D, "PRINT ", 0x80, Rxc629, LH_EXPRESSION_LIST},
    {0x0526, "PROTECT ", 0x80, Rxe466, LH_EXPRESSION_LIST},
    {0x052E, "PURGE ", 0x80, Rxe42a, LH_EXPRESSION_LIST},
    {0x0227, "! ", 0x80, Rxbd67, LH_NOTHING},
    {0x0230, "ASSIGN #", 0x80, Rxe5e0, LH_ASSIGN_FILE},
    {0x0239, "ASSIGN ", 0x80, Rxe667, LH_ASSIGN},
    {0x0240, "AUTO", 0xA0, Rx1050, LH_NOTHING},
    {0x0247, "BEEP", 0x80, Rx7ffb, LH_NOTHING},
    {0x0250, "BUFFER #", 0x80, Rxe777, LH_EXPRESSION_LIST},
    {0x0538, "RANDOMIZE ", 0x80, Rxbdd3, LH_EXPRESSION_LIST},
    {0x0541, "RE-SAVE ", 0x80, Rxe15b, LH_EXPRESSION_LIST},
    {0x054D, "RE-STORE BIN ", 0x80, Rxe154, LH_EXPRESSION_LIST},
    {0x0559, "RE-STORE KEY ", 0x80, Rxe154, LH_EXPRESSION_LIST},
    {0x0563, "RE-STORE ", 0x80, Rxe154n, LH_EXPRESSION_LIST},
    {0x0564, "RE-STORE ", 0x80, Rx0000, LH_EXPRESSION_LIST},
    {0x056B, "READ #", 0x80, Rxd1d0, LH_EXPRESSION_LIST},
    {0x0576, "READ LABEL ", 0x80, Rxd1d4, LH_EXPRESSION_LIST},
    {0x057E, "READ ", 0x90, Rxc735, LH_EXPRESSION_LIST},
    {0x0586, "REAL ", 0xD8, Rxc511, LH_DECLARATION},
    {0x058F, "REDIM ", 0x80, Rx7d20, LH_REDIM},
    {0x0598, "RELEASE ", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0x059F, "REM", 0x98, Rxbd67, LH_NOTHING},
    {0x05A8, "RENAME ", 0x80, Rxe7b8, LH_EXPRESSION_LIST},
    {0x05AF, "REN", 0xA0, Rx100e, LH_NOTHING},
    {0x05B8, "REQUEST ", 0x80, Rx6170, LH_EXPRESSION_LIST},
    {0x05C1, "RESAVE ", 0x80, Rxe15b, LH_EXPRESSION_LIST},
    {0x05CA, "RESTORE ", 0x80, Rxc73e, LH_RESTORE},
    {0x05D3, "RETURN ", 0x80, Rxbd42, LH_EXPRESSION_LIST},
    {0x05DA, "RUN", 0xA0, Rx0e18, LH_NOTHING},
    {0x0AE9, "REPEAT ", 0x9C, Rx7ffb, LH_NOTHING},
    {0x0258, "CALL ", 0x80, Rx163b, LH_EXPRESSION_LIST},
    {0x0261, "CATALOG ", 0x80, Rxe9c5, LH_EXPRESSION_LIST},
    {0x0268, "CAT ", 0x80, Rxe9c5, LH_EXPRESSION_LIST},
    {0x0273, "CHECK READ #", 0x80, Rxe777, LH_EXPRESSION_LIST},
    {0x0280, "CHECK READ OFF #", 0x80, Rxe777, LH_EXPRESSION_LIST},
    {0x028C, "CHECK READ OFF", 0x80, Rx7ffb, LH_NOTHING},
    {0x0296, "CHECK READ", 0x80, Rx7ffb, LH_NOTHING},
    {0x04BB, "COMMAND ", 0x80, Rx186e, LH_EXPRESSION_LIST},
    {0x029D, "COM ", 0xD8, Rxc50b, LH_DECLARATION},
    {0x02A7, "CONTINUE", 0xA0, Rx0ed1, LH_NOTHING},
    {0x02AE, "CONT", 0xA0, Rx0ed1, LH_NOTHING},
    {0x02B6, "COPY ", 0x80, Rxe866, LH_EXPRESSION_LIST},
    {0x02BF, "CREATE ", 0x80, Rxe3d1, LH_EXPRESSION_LIST},
    {0x02C8, "CURSOR ", 0x80, Rxc4a1, LH_EXPRESSION_LIST},
    {0x05E2, "SAVE ", 0x80, Rxe14b, LH_EXPRESSION_LIST},
    {0x05EC, "SCRATCH A", 0x80, Rx7ffb, LH_NOTHING},
    {0x05F6, "SCRATCH C", 0x80, Rx7ffb, LH_NOTHING},
    {0x0602, "SCRATCH KEY #", 0x80, Rx232a, LH_EXPRESSION_LIST},
    {0x060C, "SCRATCH P", 0x80, Rx7ffb, LH_NOTHING},
    {0x0616, "SCRATCH V", 0x80, Rx7ffb, LH_NOTHING},
    {0x061F, "SCRATCH", 0x80, Rx7ffb, LH_NOTHING},
    {0x0B9F, "SD", 0x80, Rx7ffb, LH_NOTHING},
    {0x0628, "SECURE ", 0x80, Rx167c, LH_SECURE},
    {0x0630, "SHORT ", 0xD8, Rxc511, LH_DECLARATION},
    {0x0BA5, "SI", 0x80, Rx7ffb, LH_NOTHING},
    {0x063E, "SPACE DEPENDENT", 0x80, Rx7ffb, LH_NOTHING},
    {0x064C, "SPACE INDEPENDENT", 0x80, Rx7ffb, LH_NOTHING},
    {0x0655, "STANDARD", 0x80, Rx7ffb, LH_NOTHING},
    {0x065C, "STOP", 0x80, Rx7ffb, LH_NOTHING},
    {0x0666, "STORE BIN ", 0x80, Rxe16d, LH_EXPRESSION_LIST},
    {0x0670, "STORE KEY ", 0x80, Rxe16d, LH_EXPRESSION_LIST},
    {0x0678, "STORE ", 0x80, Rxe16dn, LH_EXPRESSION_LIST},
    {0x0679, "STORE ", 0x80, Rx0000, LH_EXPRESSION_LIST},
    {0x0680, "SUBEND", 0x9A, Rx7ffb, LH_NOTHING},
    {0x0689, "SUBEXIT", 0x80, Rx7ffb, LH_NOTHING},
    {0x0690, "SUB ", 0x9C, Rx1338, LH_SUB},
    {0x069E, "SYSTEM PRINTER IS ", 0x80, Rxc7ea, LH_EXPRESSION_LIST},
    {0x0B13, "SELECT ", 0x9C, Rxb1ea, LH_EXPRESSION_LIST},
    {0x0B1D, "CASE ELSE", 0x9E, Rx7ffb, LH_NOTHING},
    {0x0B25, "CASE ", 0x9E, Rxb1ef, LH_EXPRESSION_LIST},
    {0x02D0, "DATA ", 0x98, Rxc74a, LH_RAW_TEXT},
    {0x02DB, "DEFAULT OFF", 0x80, Rx7ffb, LH_NOTHING},
    {0x02E5, "DEFAULT ON", 0x80, Rx7ffb, LH_NOTHING},
    {0x02ED, "DEF FN", 0x9C, Rx1314, LH_SUB},
    {0x02F5, "DEL FN", 0x80, Rx1029, LH_REF_THEN_LIST},
    {0x02FE, "DEL SUB ", 0x80, Rx0ff5, LH_REF_THEN_LIST},
    {0x0305, "DEL ", 0x80, Rx0d98, LH_DEL},
    {0x030C, "DIM ", 0xD8, Rxc5e0, LH_DECLARATION},
    {0x0B52, "DIRECT NOUPDATE", 0x80, Rx7ffb, LH_NOTHING},
    {0x0B5A, "DIRECT", 0x80, Rx7ffb, LH_NOTHING},
    {0x0B6E, "DISC STATUS ", 0x80, Rxb7e0, LH_EXPRESSION_LIST},
    {0x0316, "DISABLE", 0x80, Rx7ffb, LH_NOTHING},
    {0x0321, "DISP USING ", 0x80, Rxc6ae, LH_USING},
    {0x0329, "DISP ", 0x80, Rxc629, LH_EXPRESSION_LIST},
    {0x0333, "DOOR LOCK ", 0x90, Rxd87e, LH_EXPRESSION_LIST},
    {0x033E, "DOOR UNLOCK ", 0x80, Rxd881, LH_EXPRESSION_LIST},
    {0x2000, "TYPE ", 0xDC, Rx2000, LH_TYPE},
    {0x0348, "EDIT KEY #", 0xA0, Rx2338, LH_NONE},
    {0x0350, "EDIT ", 0x90, Rxc6fb, LH_EXPRESSION_LIST},
    {0x0358, "ENABLE", 0x80, Rx7ffb, LH_NOTHING},
    {0x0AC6, "ELSE", 0x9E, Rx7ffb, LH_NOTHING},
    {0x0ACE, "END IF", 0x9A, Rx7ffb, LH_NOTHING},
    {0x0AE0, "END WHILE", 0x9A, Rx7ffb, LH_NOTHING},
    {0x0B01, "EXIT IF ", 0x80, Rxb1ec, LH_EXPRESSION_LIST},
    {0x0B0A, "END LOOP", 0x9A, Rx7ffb, LH_NOTHING},
    {0x0B2F, "END SELECT", 0x9A, Rx7ffb, LH_NOTHING},
    {0x2001, "END TYPE", 0x9A, Rx7ffb, LH_NOTHING},
    {0x035F, "END", 0x98, Rx7ffb, LH_NOTHING},
    {0x0367, "ENTER ", 0x90, Rxc734, LH_EXPRESSION_LIST},
    {0x2012, "EXPORT TYPE ", 0xDC, Rx2000, LH_TYPE},
    {0x06A7, "UNLOCK #", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0x0AF1, "UNTIL ", 0x9A, Rxb1ec, LH_EXPRESSION_LIST},
    {0x0370, "FCREATE ", 0x80, Rxe3d1, LH_EXPRESSION_LIST},
    {0x0378, "FETCH", 0xA0, Rx0e57, LH_NOTHING},
    {0x0380, "FIXED ", 0x80, Rxbc82, LH_EXPRESSION_LIST},
    {0x0388, "FLOAT ", 0x80, Rxbc82, LH_EXPRESSION_LIST},
    {0x0390, "FNEND", 0x9A, Rx7ffb, LH_NOTHING},
    {0x0397, "FOR ", 0x94, Rx1290, LH_FOR},
    {0x039E, "GET ", 0x80, Rxe14b, LH_EXPRESSION_LIST},
    {0x03A5, "GOSUB ", 0x80, Rxbcf5, LH_JUMP},
    {0x03B3, "GOTO ", 0x80, Rxbcf1, LH_JUMP},
    {0x06AF, "WAIT ", 0x80, Rx161e, LH_EXPRESSION_LIST},
    {0x0AD6, "WHILE ", 0x9C, Rxb1ec, LH_EXPRESSION_LIST},
    {0x03C0, "IF ", 0x90, Rx0ba8, LH_IF},
    {0x0ABF, "IF ", 0x94, Rx0000, LH_EXPRESSION_LIST},
    {0x03C8, "IMAGE ", 0x98, Rxc687, LH_RAW_TEXT},
    {0x0B63, "INDIRECT", 0x80, Rx7ffb, LH_NOTHING},
    {0x03D0, "INPUT ", 0x90, Rxc705, LH_EXPRESSION_LIST},
    {0x03D9, "INTEGER ", 0xD8, Rxc511, LH_DECLARATION},
    {0x0B37, "INDENT", 0xA0, Rxb243, LH_EXPRESSION_LIST},
    {0x03E3, "LENTER ", 0x90, Rxc6fc, LH_EXPRESSION_LIST},
    {0x03EA, "LET ", 0x80, Rx0ccf, LH_EXPRESSION_LIST},
    {0x03F2, "LINK ", 0x80, Rxe14b, LH_EXPRESSION_LIST},
    {0x03FB, "LINPUT ", 0x90, Rxc6fb, LH_EXPRESSION_LIST},
    {0x0405, "LIST KEY #", 0xA0, Rx232a, LH_EXPRESSION_LIST},
    {0x040C, "LIST", 0xA0, Rx0e05, LH_NOTHING},
    {0x0416, "LOAD BIN ", 0x80, Rxe169, LH_EXPRESSION_LIST},
    {0x0420, "LOAD KEY ", 0x80, Rxe16d, LH_EXPRESSION_LIST},
    {0x042A, "LOAD SUB ", 0x80, Rxe170, LH_EXPRESSION_LIST},
    {0x0432, "LOAD ", 0x80, Rxe199, LH_EXPRESSION_LIST},
    {0x0433, "LOAD ", 0x80, Rx0000, LH_EXPRESSION_LIST},
    {0x043A, "LOCK #", 0x80, Rx6170, LH_EXPRESSION_LIST},
    {0x0442, "LDISP ", 0x80, Rxc629, LH_EXPRESSION_LIST},
    {0x0AF8, "LOOP", 0x9C, Rx7ffb, LH_NOTHING},
    {0x044F, "MASS STORAGE IS ", 0x80, Rxe47e, LH_EXPRESSION_LIST},
    {0x0457, "MERGE ", 0x80, Rxe14b, LH_EXPRESSION_LIST},
    {0x045E, "MSI ", 0x80, Rxe47e, LH_EXPRESSION_LIST},
    {0x0466, "NEXT ", 0x92, Rx12f7, LH_JUMP},
    {0x2011, "NEW ", 0x80, Rx2001, LH_NEW},
    {0x0470, "OFF END #", 0x80, Rxbc82, LH_EXPRESSION_LIST},
    {0x047A, "OFF ERROR", 0x80, Rx7ffb, LH_NOTHING},
    {0x0483, "OFF HALT", 0x80, Rx7ffb, LH_NOTHING},
    {0x0497, "OFF KEY #", 0x80, Rx25c8, LH_EXPRESSION_LIST},
    {0x04A0, "ON END #", 0x80, Rxbcba, LH_EXPRESSION_LIST},
    {0x04A9, "ON ERROR", 0x80, Rxbcc8, LH_EXPRESSION_LIST},
    {0x04B2, "ON HALT", 0x80, Rxbcc8, LH_EXPRESSION_LIST},
    {0x04C4, "ON KEY #", 0x80, Rx259e, LH_ON_KEY},
    {0x04CB, "ON ", 0x80, Rxbd0e, LH_EXPRESSION_LIST},
    {0x04D6, "OPTION BASE ", 0xD8, Rx753b, LH_OPTION_BASE},
    {0x06B4, "", 0x80, Rx0d3e, LH_EXPRESSION_LIST},
    {0x0932, "", 0x00, Rx0000, LH_NONE},
    {0x840D, "PACKFMT ", 0x98, Rx8400, LH_EXPRESSION_LIST},
    {0x8418, "PACK USING ", 0x80, Rx8401, LH_USING},
    {0x8424, "UNPACK USING ", 0x80, Rx8401, LH_USING},
    {0x880C, "DBOPEN ", 0x80, Rx8800, LH_DATABASE},
    {0x8815, "DBCLOSE ", 0x80, Rx8801, LH_DATABASE},
    {0x881D, "DBLOCK ", 0x80, Rx8801, LH_DATABASE},
    {0x8826, "DBUNLOCK ", 0x80, Rx8801, LH_DATABASE},
    {0x882F, "DBDELETE ", 0x80, Rx8801, LH_DATABASE},
    {0x8838, "DBUPDATE ", 0x80, Rx8802, LH_DATABASE},
    {0x8840, "DBPUT ", 0x80, Rx8802, LH_DATABASE},
    {0x8848, "DBFIND ", 0x80, Rx8803, LH_DATABASE},
    {0x8850, "DBGET ", 0x80, Rx8804, LH_DATABASE},
    {0x8858, "PROBEBASE ", 0x80, Rx8805, LH_DATABASE},
    {0x8862, "DBASE IS ", 0x80, Rxd87e, LH_EXPRESSION_LIST},
    {0x886C, "FORGESET ", 0x80, Rx8806, LH_EXPRESSION_LIST},
    {0x8875, "BLANKSET ", 0x80, Rx8806, LH_EXPRESSION_LIST},
    {0x887E, "SCRAPBASE ", 0x80, Rx8806, LH_EXPRESSION_LIST},
    {0x888C, "IN DATA SET LIST ", 0x98, Rx8807, LH_EXPRESSION_LIST},
    {0x8897, "IN DATA SET ", 0x80, Rx8808, LH_EXPRESSION_LIST},
    {0xC40E, "PREDICATE ", 0x80, Rx8809, LH_EXPRESSION_LIST},
    {0x887F, "DBBEGIN ", 0x80, Rx880a, LH_DATABASE},
    {0x8880, "DBCOMMIT ", 0x80, Rx880b, LH_DATABASE},
    {0x8881, "DBROLLBACK ", 0x80, Rx880c, LH_DATABASE},
    {0x8882, "DBLOGON ", 0x80, Rx880d, LH_DATABASE},
    {0x8C12, "WORKFILE IS #", 0x80, Rx8c00, LH_EXPRESSION_LIST},
    {0x8C1B, "SORT BY ", 0x80, Rx8c01, LH_EXPRESSION_LIST},
    {0x8C24, "FIND ALL", 0x80, Rx7ffb, LH_NOTHING},
    {0x8C2C, "FIND ", 0x80, Rxb1ec, LH_EXPRESSION_LIST},
    {0x9011, "REPORT HEADER", 0x9C, Rx9000, LH_EXPRESSION_LIST},
    {0x901D, "REPORT TRAILER", 0x9E, Rx9000, LH_EXPRESSION_LIST},
    {0x9028, "PAGE HEADER", 0x9E, Rx9000, LH_EXPRESSION_LIST},
    {0x9033, "PAGE TRAILER", 0x9E, Rx9000, LH_EXPRESSION_LIST},
    {0x903C, "HEADER ", 0x9E, Rx9001, LH_EXPRESSION_LIST},
    {0x9045, "TRAILER ", 0x9E, Rx9001, LH_EXPRESSION_LIST},
    {0x9050, "DETAIL LINE ", 0x80, Rx9001, LH_EXPRESSION_LIST},
    {0x905E, "SUPPRESS PRINT AT ", 0x98, Rx9002, LH_EXPRESSION_LIST},
    {0x906A, "TRIGGER BREAK ", 0x80, Rx9002, LH_EXPRESSION_LIST},
    {0x9073, "NUMPAGE=", 0x80, Rx9002, LH_EXPRESSION_LIST},
    {0x9080, "PRINT DETAIL IF ", 0x98, Rx9002, LH_EXPRESSION_LIST},
    {0x908B, "LEFT MARGIN ", 0x98, Rx9002, LH_EXPRESSION_LIST},
    {0x9098, "GRAND TOTALS ON ", 0x98, Rx9003, LH_TOTALS},
    {0x90A2, "TOTALS ON ", 0x98, Rx9003, LH_TOTALS},
    {0x90B2, "END REPORT DESCRIPTION", 0x9A, Rx9004, LH_EXPRESSION_LIST},
    {0x90BC, "END REPORT", 0x80, Rx9004, LH_EXPRESSION_LIST},
    {0x90C7, "STOP REPORT", 0x80, Rx9004, LH_EXPRESSION_LIST},
    {0x90D5, "TRIGGER PAGE BREAK", 0x80, Rx9004, LH_EXPRESSION_LIST},
    {0x90E0, "PAGE LENGTH ", 0x98, Rx9005, LH_EXPRESSION_LIST},
    {0x90E8, "BREAK ", 0x98, Rx9006, LH_EXPRESSION_LIST},
    {0x90F3, "PAUSE AFTER ", 0x98, Rx9007, LH_EXPRESSION_LIST},
    {0x9102, "SUPPRESS PRINT FOR ", 0x98, Rx9007, LH_EXPRESSION_LIST},
    {0x910E, "BEGIN REPORT ", 0x80, Rx9008, LH_REF_THEN_LIST},
    {0x91AE, "REPORT EXIT ", 0x9E, Rx9001, LH_EXPRESSION_LIST},
    {0x940E, "GET FORM ", 0x80, Rxe169, LH_EXPRESSION_LIST},
    {0x942D, "CLEAR FORM ", 0x80, Rx7ffb, LH_NOTHING},
    {0x9423, "DELETE FORM ", 0x80, Rx7ffb, LH_NOTHING},
    {0x9418, "EXIT FORM ", 0x80, Rx7ffb, LH_NOTHING},
    {0x9C0D, "ACCEPT ", 0x80, Rxc6fc, LH_EXPRESSION_LIST},
    {0x9C16, "CATLINE ", 0xB0, Rx9c00, LH_EXPRESSION_LIST},
    {0x9C1F, "CATFILE ", 0xB0, Rx9c01, LH_EXPRESSION_LIST},
    {0x9C2A, "SET DATE TO ", 0xB0, Rx9c02, LH_EXPRESSION_LIST},
    {0x9C35, "SET TIME TO ", 0xB0, Rx9c02, LH_EXPRESSION_LIST},
    {0x9C6B, "DUPTEST ", 0xB0, Rxe7b8, LH_EXPRESSION_LIST},
    {0x9C75, "DUPLICATE ", 0xB0, Rxe7b8, LH_EXPRESSION_LIST},
    {0x9C7F, "RUN-ONLY ", 0xB0, Rxe169, LH_EXPRESSION_LIST},
    {0x9C87, "XCOPY ", 0xB0, Rx9c03, LH_EXPRESSION_LIST},
    {0x9C90, "DBSTORE ", 0x80, Rx9c04, LH_EXPRESSION_LIST},
    {0x9C9A, "DBRESTORE ", 0x80, Rxd1d2, LH_EXPRESSION_LIST},
    {0x9CA3, "SHOWTASK ", 0x80, Rx7ffb, LH_NOTHING},
    {0x9C3E, "DBPASS ", 0x80, Rx9c05, LH_EXPRESSION_LIST},
    {0x9C47, "DBMAINT ", 0x80, Rx9c06, LH_EXPRESSION_LIST},
    {0x9C54, "READ DBPASSWORD ", 0x80, Rx9c07, LH_EXPRESSION_LIST},
    {0x9C62, "WRITE DBPASSWORD ", 0x80, Rx9c07, LH_EXPRESSION_LIST},
    {0x9F00, "XASSIGN #", 0x80, Rx9f00, LH_ASSIGN_FILE},
    {0x9F01, "XPURGE ", 0x80, Rx9f01, LH_EXPRESSION_LIST},
    {0x9F02, "DUMP #", 0x80, Rx9f02, LH_EXPRESSION_LIST},
    {0x9F03, "WREC #", 0x80, Rx9f02, LH_EXPRESSION_LIST},
    {0x9F04, "LOAD FORM ", 0x80, Rx9f03, LH_EXPRESSION_LIST},
    {0x9F05, "STORE FORM ", 0x80, Rx9f03, LH_EXPRESSION_LIST},
    {0x9F06, "QQUIT", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F07, "QUIT", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F08, "FORCE ERROR ", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0x9F09, "DUMP STACK ", 0x80, Rx161e, LH_EXPRESSION_LIST},
    {0x9F10, "DUMP VARIABLES", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F11, "DUMP SEGMENTS", 0x80, Rx161e, LH_EXPRESSION_LIST},
    {0x9F14, "CATOPEN ", 0x80, Rxe169, LH_EXPRESSION_LIST},
    {0x9F15, "CATCLOSE", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F16, "CATGETMSG ", 0x80, Rx9f04, LH_EXPRESSION_LIST},
    {0x9F17, "REFRESH ON", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F18, "REFRESH OFF", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F19, "SLEEP ", 0x80, Rx161e, LH_EXPRESSION_LIST},
    {0x9F20, "OFF SIGNAL", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F21, "ON SIGNAL", 0x80, Rxbcc8, LH_EXPRESSION_LIST},
    {0x9F22, "SEND SIGNAL #", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0x9F23, "POPUP BOX ", 0x80, Rx9f05, LH_EXPRESSION_LIST},
    {0x9F24, "XLENTER ", 0x90, Rxc6fc, LH_EXPRESSION_LIST},
    {0x9F25, "DINTEGER ", 0xD8, Rxc511, LH_DECLARATION},
    {0x9F26, "XTRACE ", 0x80, Rx161e, LH_EXPRESSION_LIST},
    {0x9F27, "RESET #", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0x9F28, "LOAD DLL ", 0x80, Rx9f06, LH_LOAD_DLL},
    {0x9F29, "DEL DLL ", 0x80, Rx9f07, LH_JUMP},
    {0x9F2A, "CALL DLL ", 0x80, Rx9f08, LH_EXPRESSION_LIST},
    {0x9F2B, "HOP ", 0xA0, Rx0ed1, LH_NOTHING},
    {0x9F2C, "QFIND ", 0x80, Rx9f09, LH_EXPRESSION_LIST},
    {0x9F2D, "SOFTKEYSET ON", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F2E, "SOFTKEYSET OFF", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F2F, "DUMP INTR", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F30, "CRTCOLS=", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0x9F31, "CRTLINES=", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0x9F32, "DLG LOAD ", 0x80, Rx9f0a, LH_EXPRESSION_LIST},
    {0x9F33, "DLG NEW ", 0x80, Rx9f0b, LH_EXPRESSION_LIST},
    {0x9F34, "DLG DEL ", 0x80, Rx9f0a, LH_EXPRESSION_LIST},
    {0x9F35, "DLG SET ", 0x80, Rx9f0c, LH_EXPRESSION_LIST},
    {0x9F36, "DLG GET ", 0x80, Rx9f0d, LH_EXPRESSION_LIST},
    {0x9F37, "DLG DRAW ", 0x80, Rx9f0a, LH_EXPRESSION_LIST},
    {0x9F38, "DLG DO ", 0x80, Rx9f0e, LH_EXPRESSION_LIST},
    {0x9F39, "DLG STOP", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F3A, "DLG HELP ", 0x80, Rx9f0a, LH_EXPRESSION_LIST},
    {0x9F3B, "EDITOR", 0xA0, Rx100e, LH_NOTHING},
    {0x9F3C, "RCS GET ", 0xA0, Rx9f12, LH_EXPRESSION_LIST},
    {0x9F3D, "RCS SAVE ", 0xA0, Rx9f12, LH_EXPRESSION_LIST},
    {0x9F3E, "RCS MERGE ", 0xA0, Rx9f12, LH_EXPRESSION_LIST},
    {0x9F40, "TYPEAHEAD CLEAR", 0x80, Rx7ffb, LH_NOTHING},
    {0x9F41, "TYPEAHEAD ", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0x9F42, "ON KEYBD #", 0x80, Rx9f11, LH_ON_KEY},
    {0x9F43, "OFF KEYBD #", 0x80, Rx25c8, LH_EXPRESSION_LIST},
    {0x9F44, "XPACK ", 0x80, Rx9f0f, LH_EXPRESSION_LIST},
    {0x9F45, "XUNPACK ", 0x80, Rx9f10, LH_EXPRESSION_LIST},
    {0x9F46, "DLG CALL ", 0x80, Rx9f13, LH_EXPRESSION_LIST},
    {0x9F47, "PRINTER SYNC", 0x80, Rx7ffb, LH_NOTHING},
    {0xA415, "ON INPUT #", 0x80, Rxa400, LH_EXPRESSION_LIST},
    {0xA420, "OFF INPUT #", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0xA42B, "ON OUTPUT #", 0xB0, Rxa400, LH_EXPRESSION_LIST},
    {0xA436, "OFF OUTPUT #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA440, "ON BREAK #", 0xB0, Rxa401, LH_EXPRESSION_LIST},
    {0xA44B, "OFF BREAK #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA456, "ON CONNECT #", 0xB0, Rxa401, LH_EXPRESSION_LIST},
    {0xA462, "OFF CONNECT #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA46F, "ON DISCONNECT #", 0xB0, Rxa401, LH_EXPRESSION_LIST},
    {0xA47C, "OFF DISCONNECT #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA48E, "ON TRIGGER #", 0xB0, Rxa401, LH_EXPRESSION_LIST},
    {0xA49A, "OFF TRIGGER #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA45B, "ECHO ON #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA4AB, "ECHO OFF #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA4BD, "SEND #", 0xB0, Rxa402, LH_EXPRESSION_LIST},
    {0xA4C8, "SENDBREAK #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA4DF, "BLOCK MODE ON #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA4EC, "BLOCK MODE OFF #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA4F8, "START OUTPUT #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA504, "STOP OUTPUT #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xA813, "NORMAL", 0x80, Rx7ffb, LH_NOTHING},
    {0xA81E, "TRACE WAIT ", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0xA829, "TRACE PAUSE ", 0x80, Rxa800, LH_TRACE_PAUSE},
    {0xA838, "TRACE ALL VARIABLES ", 0x80, Rxa801, LH_TRACE},
    {0xA842, "TRACE ALL", 0x80, Rx7ffb, LH_NOTHING},
    {0xA84F, "TRACE VARIABLES ", 0x80, Rxa802, LH_TRACE_VARIABLES},
    {0xA857, "TRACE ", 0x80, Rxa801, LH_TRACE},
    {0xAC0D, "MAINLANG", 0x80, Rx7ffb, LH_NOTHING},
    {0xAC16, "AUXLANG", 0x80, Rx7ffb, LH_NOTHING},
    {0xAC21, "SOFTKEYSET ", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0xB00B, "DEG", 0x80, Rx7ffb, LH_NOTHING},
    {0xB012, "GRAD", 0x80, Rx7ffb, LH_NOTHING},
    {0xB019, "RAD", 0x80, Rx7ffb, LH_NOTHING},
    {0xB415, "MAT PRINT#", 0x80, Rxb400, LH_MAT_IO},
    {0xB41F, "MAT PRINT ", 0x80, Rxb401, LH_MAT_IO},
    {0xB429, "MAT READ#", 0x80, Rxb402, LH_MAT_IO},
    {0xB433, "MAT READ ", 0x80, Rxb403, LH_MAT_IO},
    {0xB43D, "MAT INPUT ", 0x80, Rxb404, LH_MAT_IO},
    {0xB444, "MAT ", 0x80, Rxb405, LH_MAT},
    {0xC819, "REQUEST #", 0x80, Rx6170, LH_EXPRESSION_LIST},
    {0xC823, "RELEASE #", 0x80, Rx61df, LH_EXPRESSION_LIST},
    {0xC82C, "ATTACH #", 0x80, Rx6170, LH_EXPRESSION_LIST},
    {0xC834, "DETACH", 0x80, Rx7ffb, LH_NOTHING},
    {0xC83C, "ATTACH", 0x80, Rx7ffb, LH_NOTHING},
    {0xC84B, "SEND CONTROL HALT #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xC856, "ON MESSAGE #", 0xB0, Rxc800, LH_EXPRESSION_LIST},
    {0xC862, "OFF MESSAGE #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xC86D, "SEND HALT #", 0xB0, Rx61df, LH_EXPRESSION_LIST},
    {0xC879, "SEND COMMAND #", 0xB0, Rxc801, LH_EXPRESSION_LIST},
    {0xC884, "SEND INPUT #", 0xB0, Rxc801, LH_EXPRESSION_LIST},
    {0xC88E, "SEND KEY #", 0xB0, Rxc802, LH_EXPRESSION_LIST},
    {0xC898, "SLICE OUT", 0xB0, Rx7ffb, LH_NOTHING},
    {0xD41A, "ON DELAY ", 0x80, Rxd400, LH_EXPRESSION_LIST},
    {0xD424, "OFF DELAY", 0x80, Rx7ffb, LH_NOTHING},
    {0xEC29, "DISCONNECT", 0xB0, Rx7ffb, LH_NOTHING},
    {0xEC32, "PROFILE ", 0xB0, Rxe169, LH_EXPRESSION_LIST},
    {0xEC3B, "REFRESH", 0x80, Rx7ffb, LH_NOTHING},
    {0xEC44, "WAITOBE", 0xB0, Rx7ffb, LH_NOTHING},
    {0, nullptr, 0, 0, LH_NONE},
};

// Built-in functions; the token is the argument signature, -1 unsupported.
constexpr skeywd_row skeywd_functions[SKEYWD_FUNCTION_ROWS + 1] = {
    {0x07AE, "PI", Rn__, LE_CONSTANT_WORD},
    {0x07B5, "POS", Rnss, LE_TWO_ARG_FUNCTION},
    {0x07BD, "PROUND", Rnnn, LE_COUNTED_FUNCTION},
    {0x06BA, "ABS", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x06CA, "AVAIL", Rn__, LE_CONSTANT_WORD},
    {0x07CC, "REC", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x07D3, "RES", Rn__, LE_CONSTANT_WORD},
    {0x07DC, "REVISION", Rn__, LE_CONSTANT_WORD},
    {0x07E3, "RND", Rn__, LE_CONSTANT_WORD},
    {0x07EA, "RPT$", Rssn, LE_TWO_ARG_FUNCTION},
    {0x06D8, "CHR$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0x0A78, "CURKEY", Rn__, LE_CONSTANT_WORD},
    {0x07F1, "SGN", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x0800, "SIZE", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x0807, "SLEN", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x080E, "SQR", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x0B98, "SYSID$", Rsx_, LE_CONSTANT_WORD},
    {0x0B99, "SYSID$", Rsx_, LE_ONE_ARG_FUNCTION},
    {0x0B7D, "DATE$", Rsx_, LE_CONSTANT_WORD},
    {0x0B7E, "DATE$", Rsx_, LE_ONE_ARG_FUNCTION},
    {0x06E8, "DROUND", Rnnn, LE_COUNTED_FUNCTION},
    {0x0B85, "TASKID", Rn__, LE_CONSTANT_WORD},
    {0x0B75, "TIME$", Rsx_, LE_CONSTANT_WORD},
    {0x0B76, "TIME$", Rsx_, LE_ONE_ARG_FUNCTION},
    {0x082D, "TRIM$", Rss_, LE_ONE_ARG_FUNCTION},
    {0x2009, "TYPEOF$", Rsi_, LE_ONE_ARG_FUNCTION},
    {0x0834, "TYP", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x06F6, "ERRL", Rn__, LE_CONSTANT_WORD},
    {0x06FE, "ERRM$", Rs__, LE_CONSTANT_WORD},
    {0x0705, "ERRN", Rn__, LE_CONSTANT_WORD},
    {0x0714, "EXP", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x083B, "UPC$", Rss_, LE_ONE_ARG_FUNCTION},
    {0x0843, "USRID", Rn__, LE_CONSTANT_WORD},
    {0x0722, "FRACT", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x084A, "VAL$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0x0851, "VAL", Rns_, LE_ONE_ARG_FUNCTION},
    {0x0858, "WRD", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x0743, "HOLE", Rn__, LE_CONSTANT_WORD},
    {0x085F, "XPOS", Rn__, LE_CONSTANT_WORD},
    {0x0753, "INT", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x0866, "YPOS", Rn__, LE_CONSTANT_WORD},
    {0x075A, "LEN", Rns_, LE_ONE_ARG_FUNCTION},
    {0x0761, "LGT", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x0768, "LOG", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x076F, "LWC$", Rss_, LE_ONE_ARG_FUNCTION},
    {0x0776, "MAX", Rnnn, LE_COUNTED_FUNCTION},
    {0x077D, "MIN", Rnnn, LE_COUNTED_FUNCTION},
    {0x0793, "NUM", Rns_, LE_ONE_ARG_FUNCTION},
    {0x071A, "FN", Rfn, LE_USER_FUNCTION},
    {0x800D, "LEX", Rnss, LE_TWO_ARG_FUNCTION},
    {0x8883, "DBEXPLAIN$", RsA_, LE_ONE_ARG_FUNCTION},
    {0x8884, "CURRDB$", Rs__, LE_CONSTANT_WORD},
    {0x915C, "TOTAL", Rnnn, LE_COUNTED_FUNCTION},
    {0x9163, "AVG", Rnnn, LE_COUNTED_FUNCTION},
    {0x916C, "NUMBREAK", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x9176, "NUMDETAIL", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x917E, "OLDCV$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0x9186, "OLDCV", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x9190, "LAST BREAK", Rn__, LE_CONSTANT_WORD},
    {0x9199, "NUMPAGE", Rn__, LE_CONSTANT_WORD},
    {0x91A2, "NUMLINE", Rn__, LE_CONSTANT_WORD},
    {0x91B5, "RWINFO", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x8C40, "WFLEN", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x9434, "TFNUM", Rn__, LE_CONSTANT_WORD},
    {0x9CAA, "BINIOR", Rnnn, LE_COUNTED_FUNCTION},
    {0x9CB1, "BINEOR", Rnnn, LE_COUNTED_FUNCTION},
    {0x9CB8, "BINAND", Rnnn, LE_COUNTED_FUNCTION},
    {0x9CBF, "BINCMP", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x9CC5, "BIT", Rnnn, LE_COUNTED_FUNCTION},
    {0x9CCC, "ROTATE", Rnnn, LE_COUNTED_FUNCTION},
    {0x9CD3, "SHIFT", Rnnn, LE_COUNTED_FUNCTION},
    {0x9CD9, "SCAN", Rnss, LE_TWO_ARG_FUNCTION},
    {0x9F80, "RIGHT$", Rssn, LE_TWO_ARG_FUNCTION},
    {0x9F81, "MMSPEC$", Rs__, LE_CONSTANT_WORD},
    {0x9F82, "LDSPEC$", Rs__, LE_CONSTANT_WORD},
    {0x9F83, "MEMSIZ", Rn__, LE_CONSTANT_WORD},
    {0x9F84, "PNTR", Rn__, LE_CONSTANT_WORD},
    {0x9F85, "BACKGROUND", Rn__, LE_CONSTANT_WORD},
    {0x9F86, "NO OPERATOR", Rn__, LE_CONSTANT_WORD},
    {0x9F87, "IFLEN", Rn__, LE_CONSTANT_WORD},
    {0x9F88, "OFLEN", Rn__, LE_CONSTANT_WORD},
    {0x9F89, "MAPVOL$", Rss_, LE_ONE_ARG_FUNCTION},
    {0x9F8A, "GETENV$", Rss_, LE_ONE_ARG_FUNCTION},
    {0x9F8B, "REVISION$", Rs__, LE_CONSTANT_WORD},
    {0x9F8C, "MAPPNTR$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0x9F8D, "PID", Rn__, LE_CONSTANT_WORD},
    {0x9F8E, "PPID", Rn__, LE_CONSTANT_WORD},
    {0x9F8F, "DTO$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0x9F90, "DTH$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0x9F91, "CRTCOLS", Rn__, LE_CONSTANT_WORD},
    {0x9F92, "CRTLINES", Rn__, LE_CONSTANT_WORD},
    {0x9F93, "MAPFNAME$", Rss_, LE_ONE_ARG_FUNCTION},
    {0x9F94, "ERRMSG$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0x9F95, "KBCODE", Rn__, LE_CONSTANT_WORD},
    {0x9F96, "DVP", Rn__, LE_CONSTANT_WORD},
    {0x9F97, "XOWNID", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x9F98, "KEYLABEL$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0x9F99, "NUMREC", Rnn_, LE_ONE_ARG_FUNCTION},
    {0x9FA0, "FNAME$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0x9FA1, "LASTLINE", Rn__, LE_CONSTANT_WORD},
    {0x9FA2, "TYPEAHEAD", Rn__, LE_CONSTANT_WORD},
    {0x9FA3, "LASTKEY", Rn__, LE_CONSTANT_WORD},
    {0xA4A1, "AREAD$", Rsn_, LE_ONE_ARG_FUNCTION},
    {0xA50B, "AOVFL", Rnn_, LE_ONE_ARG_FUNCTION},
    {0xAD46, "LANGID", -1, LE_CONSTANT_WORD},
    {0xB01F, "ACS", Rnn_, LE_ONE_ARG_FUNCTION},
    {0xB025, "ASN", Rnn_, LE_ONE_ARG_FUNCTION},
    {0xB02B, "ATN", Rnn_, LE_ONE_ARG_FUNCTION},
    {0xB031, "COS", Rnn_, LE_ONE_ARG_FUNCTION},
    {0xB037, "SIN", Rnn_, LE_ONE_ARG_FUNCTION},
    {0xB03D, "TAN", Rnn_, LE_ONE_ARG_FUNCTION},
    {0xC89F, "MREAD$", -1, LE_ONE_ARG_FUNCTION},
    {0xC8A7, "MSTAT", -1, LE_ONE_ARG_FUNCTION},
    {0xC8AF, "OWNID", Rn__, LE_CONSTANT_WORD},
    {0xC8B7, "TSTAT", Rnn_, LE_ONE_ARG_FUNCTION},
    {0xD410, "CLOCK", Rn__, LE_CONSTANT_WORD},
    {0xB482, "SUM", Rna_, LE_ONE_ARG_FUNCTION},
    {0xB489, "ROW", Rna_, LE_ONE_ARG_FUNCTION},
    {0xB490, "COL", Rna_, LE_ONE_ARG_FUNCTION},
    {0xB497, "DOT", -1, LE_TWO_ARG_FUNCTION},
    {0xB47B, "DET", -1, LE_ONE_ARG_FUNCTION},
    {0, nullptr, 0, LE_NONE},
};

// T1: ON ... branch words, looked up by code only.
constexpr skeywd_row skeywd_t1[4] = {
    {0x072A, " GOSUB ", R0, LE_JUMP_LIST},
    {0x0737, " GOTO ", R0, LE_JUMP_LIST},
    {0x09F8, " CALL ", R1, LE_JUMP_LIST},
    {0, nullptr, 0, LE_NONE},
};

// T2: interrupt branch words, looked up by code only.
constexpr skeywd_row skeywd_t2[3] = {
    {0x09E9, " GOTO ", R0, LE_JUMP_LIST},
    {0x09F1, " GOSUB ", R0, LE_JUMP_LIST},
    {0, nullptr, 0, LE_NONE},
};

// T3: DISP and PRINT items.
constexpr skeywd_row skeywd_t3[5] = {
    {0x0941, "TAB", R1, LE_PRINT_FUNCTION},
    {0x0948, "PAGE", R0, LE_CONSTANT_WORD},
    {0x094F, "LIN", R1, LE_PRINT_FUNCTION},
    {0x0956, "SPA", R1, LE_PRINT_FUNCTION},
    {0, nullptr, 0, LE_NONE},
};

// T4: PRINTER IS options.
constexpr skeywd_row skeywd_t4[8] = {
    {0x095E, "WIDTH", R1, LE_PRINT_FUNCTION},      {0x0965, "SIZE", R2, LE_PRINT_FUNCTION},
    {0x0B90, "TRANSPARENT", R0, LE_CONSTANT_WORD}, {0x9FE0, "STDOUT", R3, LE_CONSTANT_WORD},
    {0x9FE1, "STDERR", R3, LE_CONSTANT_WORD},      {0x9FE2, "TTY", R3, LE_CONSTANT_WORD},
    {0x9FE3, "CONSOLE", R3, LE_CONSTANT_WORD},     {0, nullptr, 0, LE_NONE},
};

// T5: CURSOR items.
constexpr skeywd_row skeywd_t5[19] = {
    {0x099A, "PALL", R0, LE_CONSTANT_WORD},
    {0x048A, "UPALL", R0, LE_CONSTANT_WORD},
    {0x09B6, "IF*", R0, LE_CONSTANT_WORD},
    {0x09BD, "OF*", R0, LE_CONSTANT_WORD},
    {0x09A1, "IF#", R1, LE_PRINT_FUNCTION},
    {0x09A8, "OF#", R1, LE_PRINT_FUNCTION},
    {0x09AF, "CF#", R1, LE_PRINT_FUNCTION},
    {0x096E, "IV", R2, LE_PRINT_FUNCTION},
    {0x0974, "BL", R2, LE_PRINT_FUNCTION},
    {0x097A, "UL", R2, LE_PRINT_FUNCTION},
    {0x0980, "HB", R2, LE_PRINT_FUNCTION},
    {0x0986, "RE", R2, LE_PRINT_FUNCTION},
    {0x098C, "PL", R2, LE_PRINT_FUNCTION},
    {0x0993, "UPL", R2, LE_PRINT_FUNCTION},
    {0x09C3, "IF", R2, LE_PRINT_FUNCTION},
    {0x09C9, "OF", R2, LE_PRINT_FUNCTION},
    {0x09D0, "RIF", R2, LE_PRINT_FUNCTION},
    {0x09D7, "ROF", R2, LE_PRINT_FUNCTION},
    {0, nullptr, 0, LE_NONE},
};

// T6: file types of CATALOG, CREATE and XASSIGN.
constexpr skeywd_row skeywd_t6[18] = {
    {0x0A22, "BKUP", R0, LE_CONSTANT_WORD}, {0x0A27, "CHAR", R0, LE_CONSTANT_WORD},
    {0x0A2C, "DATA", R0, LE_CONSTANT_WORD}, {0x0A31, "FVOL", R0, LE_CONSTANT_WORD},
    {0x0A36, "PROG", R0, LE_CONSTANT_WORD}, {0x0A3B, "*T5*", R0, LE_CONSTANT_WORD},
    {0x0A40, "KEYS", R0, LE_CONSTANT_WORD}, {0x0A45, "COMM", R0, LE_CONSTANT_WORD},
    {0x0A4A, "*T8*", R0, LE_CONSTANT_WORD}, {0x0A4F, "SYST", R0, LE_CONSTANT_WORD},
    {0x0A54, "*TA*", R0, LE_CONSTANT_WORD}, {0x0A59, "DROM", R0, LE_CONSTANT_WORD},
    {0x0A5E, "BPRG", R0, LE_CONSTANT_WORD}, {0x0A63, "FORM", R0, LE_CONSTANT_WORD},
    {0x0A68, "DSET", R0, LE_CONSTANT_WORD}, {0x0A6D, "ROOT", R0, LE_CONSTANT_WORD},
    {0x0A72, "OTHR", R0, LE_CONSTANT_WORD}, {0, nullptr, 0, LE_NONE},
};

// T7: ASSIGN and XASSIGN options.
constexpr skeywd_row skeywd_t7[9] = {
    {0x0A81, "BUFFERED", R0, LE_CONSTANT_WORD},
    {0x0A8A, "CHECKREAD", R1, LE_CONSTANT_WORD},
    {0x0A91, "UPDATE", R2, LE_CONSTANT_WORD},
    {0x0A9A, "EXCLUSIVE", R2, LE_CONSTANT_WORD},
    {0x0A99, "APPEND", R2, LE_CONSTANT_WORD},
    {0x0AA2, "READONLY", R2, LE_CONSTANT_WORD},
    {0x0AA9, "EBCDIC", R3, LE_CONSTANT_WORD},
    {0x0AB0, "EBCDIK", R3, LE_CONSTANT_WORD},
    {0, nullptr, 0, LE_NONE},
};

// T8: WORKFILE IS and SORT BY.
constexpr skeywd_row skeywd_t8[4] = {
    {0x8C32, " DES", R0, LE_DELIMITER},
    {0x8C39, " LINK ", R1, LE_DELIMITER},
    {0x8C49, "THREAD IS ", R2, LE_DELIMITER},
    {0, nullptr, 0, LE_NONE},
};

// T9: report statements.
constexpr skeywd_row skeywd_t9[8] = {
    {0x9116, " CHANGES", R0, LE_DELIMITER}, {0x911F, " WITH ", R1, LE_DELIMITER},
    {0x9127, " WHEN ", R2, LE_DELIMITER},   {0x912F, " LINES", R3, LE_DELIMITER},
    {0x913A, " USING ", R4, LE_DELIMITER},  {0x9147, " BY ", R5, LE_DELIMITER},
    {0x9151, " PAGES ", R6, LE_DELIMITER},  {0, nullptr, 0, LE_NONE},
};

// T10: IN DATA SET, IN DATA SET LIST and PREDICATE.
constexpr skeywd_row skeywd_t10[12] = {
    {0x889D, "SKP ", R0, LE_TYPE_WORD},
    {0x88A4, " FREE", R1, LE_DELIMITER},
    {0x88AD, " USE ALL", R2, LE_DELIMITER},
    {0x88B5, " DIM ALL", R2, LE_DELIMITER},
    {0x88C2, " USE REMOTE LISTS ", R3, LE_DELIMITER},
    {0x88CA, " IN COM", R4, LE_DELIMITER},
    {0x88D1, " USE ", R5, LE_DELIMITER},
    {0x88D2, " DEFINE TYPE ", R7, LE_DELIMITER},
    {0x88D3, " EXTENDS ", R8, LE_DELIMITER},
    {0x88D4, " EXPORT TYPE ", R7, LE_DELIMITER},
    {0xC415, " FROM ", R6, LE_DELIMITER},
    {0, nullptr, 0, LE_NONE},
};

// T11: MAT functions.
constexpr skeywd_row skeywd_t11[8] = {
    {0xB44A, "CSUM", R0, LE_CONSTANT_WORD}, {0xB451, "RSUM", R0, LE_CONSTANT_WORD},
    {0xB458, "TRN", R0, LE_CONSTANT_WORD},  {0xB45F, "INV", R0, LE_CONSTANT_WORD},
    {0xB466, "CON", R1, LE_CONSTANT_WORD},  {0xB46D, "ZER", R1, LE_CONSTANT_WORD},
    {0xB474, "IDN", R1, LE_CONSTANT_WORD},  {0, nullptr, 0, LE_NONE},
};

// T12: XPACK and XUNPACK.
constexpr skeywd_row skeywd_t12[4] = {
    {0x9FE7, " USING ", R1, LE_DELIMITER},
    {0x9FE8, " FROM ", R2, LE_DELIMITER},
    {0x9FE9, "REMOTE LISTS ", R3, LE_DELIMITER},
    {0, nullptr, 0, LE_NONE},
};

// T13: DLG CALL.
constexpr skeywd_row skeywd_t13[4] = {
    {0x9FEA, "FUNCTION ", R1, LE_DELIMITER},
    {0x9FEB, "RULE ", R2, LE_DELIMITER},
    {0x9FEC, "METHOD ", R2, LE_DELIMITER},
    {0, nullptr, 0, LE_NONE},
};

// T14: TYPE.
constexpr skeywd_row skeywd_t14[2] = {
    {0x2002, " EXTENDS ", R0, LE_DELIMITER},
    {0, nullptr, 0, LE_NONE},
};

// Words that only the code generator emits, with their listing texts.
constexpr skeywd_row skeywd_emitted[SKEYWD_EMITTED_ROWS + 1] = {
    {0x093A, "", 0, LE_NONE},
    {0x09DC, "(", 0, LE_SUBSCRIPT},
    {0x8430, "X", 0, LE_TYPE_WORD},
    {0x9FED, "(", 0, LE_SUBSCRIPT},
    {0x08D0, ",", 0, LE_DELIMITER},
    {0x08C8, ";", 0, LE_DELIMITER},
    {0x08C4, ":", 0, LE_DELIMITER},
    {0x08CC, ")", 0, LE_DELIMITER},
    {0x08D4, "]", 0, LE_DELIMITER},
    {0x08C0, "<EOL>", 0, LE_END_OF_LINE},
    {0x0968, ",", 0, LE_DELIMITER},
    {0x09E2, "#", 0, LE_TYPE_WORD},
    {0x0A00, "#", 0, LE_UNARY_0},
    {0x0A05, "#", 0, LE_TYPE_WORD},
    {0x06D1, "CALL", 0, LE_USER_FUNCTION},
    {0x0825, " TO ", 0, LE_DELIMITER},
    {0x079A, " OF ", 0, LE_DELIMITER},
    {0x081E, " THEN ", 0, LE_DELIMITER},
    {0x0816, " STEP ", 0, LE_DELIMITER},
    {0x06EF, "END", 0, LE_DELIMITER},
    {0x07A1, " ON ", 0, LE_DELIMITER},
    {0x09FC, "=", 0, LE_UNARY_0},
    {0x086A, "-", 0, LE_UNARY_6},
    {0x086E, "-", 0, LE_BINARY_4},
    {0x0872, "+", 0, LE_BINARY_4},
    {0x0876, "*", 0, LE_BINARY_5},
    {0x087A, "/", 0, LE_BINARY_5},
    {0x089A, "^", 0, LE_BINARY_7},
    {0x06E0, " DIV ", 0, LE_BINARY_5},
    {0x0785, " MOD ", 0, LE_BINARY_5},
    {0x087E, "<", 0, LE_BINARY_3},
    {0x0882, "<=", 0, LE_BINARY_3},
    {0x0886, ">", 0, LE_BINARY_3},
    {0x088A, ">=", 0, LE_BINARY_3},
    {0x088E, "=", 0, LE_BINARY_3},
    {0x0892, "<>", 0, LE_BINARY_3},
    {0x0896, "=", 0, LE_BINARY_0},
    {0x078C, "NOT ", 0, LE_UNARY_6},
    {0x06C2, " AND ", 0, LE_BINARY_2},
    {0x070D, " EXOR ", 0, LE_BINARY_1},
    {0x07A8, " OR ", 0, LE_BINARY_1},
    {0x08BA, "&", 0, LE_BINARY_4},
    {0x089E, "<>", 0, LE_BINARY_3},
    {0x08A2, "<", 0, LE_BINARY_3},
    {0x08A6, "=", 0, LE_BINARY_3},
    {0x08AA, ">", 0, LE_BINARY_3},
    {0x08AE, ">=", 0, LE_BINARY_3},
    {0x08B2, "<=", 0, LE_BINARY_3},
    {0x08B6, "=", 0, LE_BINARY_0},
    {0x08BD, "", 0, LE_OPERAND},
    {0x08E9, "", 0, LE_OPERAND},
    {0x08E6, "", 0, LE_OPERAND},
    {0x08E3, "", 0, LE_OPERAND},
    {0x08DD, "", 0, LE_SUBSCRIPT},
    {0x08DA, "", 0, LE_SUBSCRIPT},
    {0x08E0, "", 0, LE_SUBSCRIPT},
    {0x08EC, "", 0, LE_OPERAND},
    {0x08D7, "", 0, LE_SUBSCRIPT},
    {0x08F8, "", 0, LE_SUBSCRIPT},
    {0x08FB, "", 0, LE_SUBSCRIPT},
    {0x08FE, "", 0, LE_OPERAND},
    {0x0901, "", 0, LE_MAT_ITEM},
    {0x0904, "", 0, LE_MAT_ITEM},
    {0x0907, "", 0, LE_OPERAND},
    {0x08EF, "[", 0, LE_SUBSCRIPT},
    {0x08F2, "[", 0, LE_SUBSCRIPT},
    {0x08F5, "[", 0, LE_SUBSCRIPT},
    {0x0916, "(", 0, LE_SUBSCRIPT},
    {0x091C, ":", 0, LE_TYPE_WORD},
    {0x091F, ",", 0, LE_DELIMITER},
    {0x0922, ")", 0, LE_DELIMITER},
    {0x0919, "[", 0, LE_TYPE_WORD},
    {0x0925, ",", 0, LE_DELIMITER},
    {0x090A, "(", 0, LE_SUBSCRIPT},
    {0x0913, "[", 0, LE_SUBSCRIPT},
    {0x0910, "", 0, LE_OPERAND},
    {0x090D, "(*)", 0, LE_CONSTANT_WORD},
    {0x0A0C, "REAL ", 0, LE_TYPE_WORD},
    {0x0A13, "SHORT ", 0, LE_TYPE_WORD},
    {0x0A1B, "INTEGER ", 0, LE_TYPE_WORD},
    {0x9FE4, "DINTEGER ", 0, LE_TYPE_WORD},
    {0x9FE5, "NUMERIC ", 0, LE_TYPE_WORD},
    {0x07C5, "REAL ", 0, LE_TYPE_WORD},
    {0x074C, "INTEGER ", 0, LE_TYPE_WORD},
    {0x9FE6, "DINTEGER ", 0, LE_TYPE_WORD},
    {0x07F9, "SHORT ", 0, LE_TYPE_WORD},
    {0x0B3B, "<", 0, LE_UNARY_0},
    {0x0B40, ">", 0, LE_UNARY_0},
    {0x0B44, "", 0, LE_OPERAND},
    {0x2003, " AS ", 0, LE_DELIMITER},
    {0x2004, ":", 0, LE_TYPE_WORD},
    {0x2005, ".", 0, LE_RECORD_FIELD},
    {0x2006, "STRUCT ", 0, LE_RECORD_FIELD},
    {0x2007, "STRUCT ", 0, LE_RECORD_FIELD},
    {0x2008, " IS A ", 0, LE_BINARY_3},
    {0x2010, "=", 0, LE_BINARY_0},
    {0xB49B, ".", 0, LE_BINARY_5},
    {0, nullptr, 0, LE_NONE},
};

// The lists by first character, built by the compiler from the tables above.
namespace {

// Decides whether a row belongs to the first-character list of `lead` in one of its two passes. It
// reads `row.name[0]`, so it must never be given the terminating row, whose name is null; every
// caller stops its walk at code 0 before reaching that row. A row can pass in at most one of the
// two passes, because its extension bit either matches `extension_pass` or it does not.
template <typename Row>
constexpr bool in_lead_list(const Row& row, unsigned lead, bool extension_pass) {
  // A row with an empty name has no first character to be listed under. The implied-assignment row
  // is kept out here because the lookup functions append it to the end of every statement list on
  // their own. Such rows therefore take no slot in any lead list, which is why the statement count
  // below is two short of the table.
  if (row.name[0] == '\0' || row.code == CW_IMPLIED_LET) return false;
  // Pass 0 (`extension_pass` true) takes only rows whose code has `CW_EXTENSION_BIT`, and pass 1
  // takes only the rest. This split is what puts a lead's extension rows in front of its other
  // rows.
  if (((row.code & CW_EXTENSION_BIT) != 0) != extension_pass) return false;
  // The comparison goes through `unsigned char`, as every lead index in this file does. A name
  // character above 127 therefore lands in the same lead 128..255 that `build_lead_index` and
  // `leads_sound` use for it.
  return static_cast<unsigned char>(row.name[0]) == lead;
}

// Counts the rows of a table that get a lead entry: every row before the code-0 terminator that is
// named and is not the implied assignment. It gives each row its own first character as `lead`, so
// the lead test always holds. Only the name and extension tests decide, and at most one of the two
// passes counts a row, so no row is counted twice.
template <typename Row>
constexpr int lead_rows(const Row* table) {
  // Running count of listed rows. `build_lead_index` places exactly this many entries, and this is
  // the number the static assertions below compare with the index's size N.
  int n = 0;
  // The outer loop stops at the terminating row of code 0. Each row before it is offered to both
  // passes, and a row that fits neither (no name, or the implied assignment) adds nothing.
  for (int i = 0; table[i].code != 0; ++i)
    for (int pass = 0; pass < 2; ++pass)
      if (in_lead_list(table[i], static_cast<unsigned char>(table[i].name[0]), pass == 0)) ++n;
  // For the statement table the result must equal `PKEYWD_ROWS - 2`, and for the function table
  // `SKEYWD_FUNCTION_ROWS`; the static assertions below check both.
  return n;
}

// The list of a row: its first character, and 0 for a row of the extension
// (listed first under its lead) or 1; -1 for a row listed nowhere.
template <typename Row>
constexpr int lead_pass(const Row& row) {
  // The row's own first character is its lead, so `in_lead_list` only has to settle the pass. A
  // row with an empty name gives lead 0 and is then rejected by its name test.
  const auto lead = static_cast<unsigned char>(row.name[0]);
  // Pass 0 is tried first, so a row with the extension bit returns 0 and any other listed row
  // returns 1. Both passes cannot succeed for the same row.
  for (int pass = 0; pass < 2; ++pass)
    if (in_lead_list(row, lead, pass == 0)) return pass;
  // Reached only for a row with an empty name or the implied-assignment code. Both walks in
  // `build_lead_index` skip such a row, so it takes no entry.
  return -1;
}

// Sorted by lead, then the extension's rows before the others, each list in
// the table's order: the rows are counted by lead and pass, then each put in
// its place in one walk over the table.
template <int N, typename Row>
constexpr keywd_lead_index<N> build_lead_index(const Row* table) {
  // Every member of the index starts from its default initializer: `first`, the second-letter
  // sets, the heads and the chains are zero, and each `text` is NUL-filled. Only entries that are
  // actually placed get written below.
  keywd_lead_index<N> index;
  // Each cell first holds the number of rows with that lead and pass. After the prefix pass it
  // holds the next free entry index for that group, and the placing walk then advances it.
  int next[256][2] = {};
  // First walk: counts rows per lead and pass without placing any of them.
  for (int i = 0; table[i].code != 0; ++i) {
    // -1 means the row is listed nowhere, so it must not add to any count.
    const int pass = lead_pass(table[i]);
    // `lead_pass` returns only -1, 0 or 1, so this test keeps the `[pass]` subscript within
    // bounds.
    if (pass >= 0) ++next[static_cast<unsigned char>(table[i].name[0])][pass];
  }
  // Running start index while the groups are laid out lead by lead.
  int n = 0;
  // Leads are visited from 0 to 255, which sorts the entries by the numeric value of their first
  // character. A lead with no rows gets `first[lead] == first[lead + 1]`, an empty range.
  for (unsigned lead = 0; lead < 256; ++lead) {
    // A lead's range starts where its extension group starts, so `operator[]` returns both groups
    // as one list, extension rows first.
    index.first[lead] = static_cast<uint16_t>(n);
    // Turns counts into start offsets. Example: if lead 'A' has 3 extension rows and 5 others and
    // `n` is 20 when 'A' is reached, then `first['A']` becomes 20, `next['A']` becomes {20, 23}
    // and `n` becomes 28.
    for (int pass = 0; pass < 2; ++pass) {
      // The count has to be read before the cell is overwritten with its start offset.
      const int count = next[lead][pass];
      // From here on this cell is a cursor: the placing walk below writes to it and moves it
      // forward.
      next[lead][pass] = n;
      // `n` ends equal to the number of listed rows, which must be N. `entries` has exactly N
      // slots, so a larger count would write past them and stop the constant evaluation.
      n += count;
    }
  }
  // This sentinel lets `first[lead + 1]` bound lead 255 as well. `leads_sound` checks that it
  // equals N, which catches a table with fewer listed rows than the index was sized for.
  index.first[256] = static_cast<uint16_t>(n);
  // Second walk, again in table order. Because each group's cursor only moves forward, rows within
  // a lead and pass keep their table order, which is the recognition order the statement table
  // relies on.
  for (int i = 0; table[i].code != 0; ++i) {
    // This must give the same answer as in the first walk, so the number of entries placed in each
    // group equals its counted size.
    const int pass = lead_pass(table[i]);
    // Unlisted rows took no slot in the first walk, so they must take none here either.
    if (pass < 0) continue;
    // The same `unsigned char` cast as in the counting walk, so both walks index the same group.
    const auto lead = static_cast<unsigned char>(table[i].name[0]);
    // Claims the next slot of the row's group and moves that group's cursor past it.
    keywd_lead_entry& e = index.entries[next[lead][pass]++];
    // The row's index in its source table, not in the index. Callers use it to reach the row's
    // flags, token and handler, and `leads_sound` uses it to check the name.
    e.row = static_cast<uint16_t>(i);
    // Counts only the non-blank characters copied into `text`.
    int length = 0;
    // Walks the full name up to its NUL, trailing blanks included; those blanks are skipped by the
    // next step.
    for (const char* c = table[i].name; *c; ++c) {
      // Blanks are dropped so the space-independent spelling can compare letters in order. For
      // example "CHECK READ OFF #" is stored as "CHECKREADOFF#" with length 13, and "PAUSE " as
      // "PAUSE" with length 5.
      if (*c == ' ') continue;
      // The check comes before the write, so a text of exactly `KEYWD_TEXT_MAX` letters still
      // fits. Such a text fills the array and has no NUL after it, so readers must go by `length`.
      // A longer text makes this throw during constant evaluation, and the build fails.
      if (length >= KEYWD_TEXT_MAX) throw "keyword too long for KEYWD_TEXT_MAX";
      // Writes one letter. The unwritten rest of `text` keeps the zero fill from the index's
      // initializer.
      e.text[length++] = *c;
    }
    // `length` is at most 24 at this point, so it fits in `uint8_t`.
    e.length = static_cast<uint8_t>(length);
    // `note_entry` locates the entry by its address within `entries` and reads `text` and
    // `length`, so it has to run after both are filled. It records the entry's eight-letter head
    // and mask and its second letter, and marks the lead as having a one-letter entry or adds the
    // second letter to the lead's set.
    index.note_entry(lead, e);
  }
  // The chains need every entry's second letter and every lead's `single` flag, so they can only
  // be built after all entries are noted. A throw inside, from more than `kChainedLeads` chained
  // leads or a second letter outside 32..127, likewise stops the build.
  index.link_seconds();
  // The whole index is a compile-time value; both lead indexes below are initialised from this
  // return.
  return index;
}

// Computed at compile time, independently of `build_lead_index`, so that the size N given to the
// index template can be checked against the tables.
constexpr int kStatementLeadRows = lead_rows(pkeywd_table);
// The same count for the function table, which has no unnamed rows.
constexpr int kFunctionLeadRows = lead_rows(skeywd_functions);
// Statement rows only: the two rows with an empty name get no lead entry.
static_assert(kStatementLeadRows == PKEYWD_ROWS - 2, "every statement but the two without a name");
// This requires every function row to be named and not to carry the implied-assignment code;
// otherwise `skeywd_lead` would be sized wrongly.
static_assert(kFunctionLeadRows == SKEYWD_FUNCTION_ROWS, "every function has a name");
// Checks a finished index against its table. The total number of entries must be N, and every
// entry in a lead's range must point to a row whose name starts with that lead, is not a blank,
// and whose stripped text is non-empty and starts with the same character. A false result fails
// the static assertions at the end of this file.
template <int N, typename Row>
constexpr bool leads_sound(const keywd_lead_index<N>& index, const Row* table) {
  // `first[256]` is the number of entries actually placed. If it is below N, some slots at the end
  // of `entries` are still zero and would point at row 0.
  if (index.first[256] != N) return false;
  // Visits every placed entry exactly once, lead by lead, because the ranges
  // `first[lead]..first[lead + 1]` are contiguous and together cover 0..N.
  for (unsigned lead = 0; lead < 256; ++lead)
    for (int i = index.first[lead]; i < index.first[lead + 1]; ++i) {
      // The entry as placed by `build_lead_index`.
      const keywd_lead_entry& e = index.entries[i];
      // The row's name is taken from the source table through `e.row`, so a wrong row index would
      // show up as a mismatch in the next test.
      const char* name = table[e.row].name;
      // Four conditions must hold: the name's first character is the entry's lead, that character
      // is not a blank (blanks are stripped from `text`, so a leading blank could never be matched
      // by the first letter), the text is non-empty, and the text starts with the name's first
      // character.
      if (static_cast<unsigned char>(name[0]) != lead || name[0] == ' ' || e.length == 0 || e.text[0] != name[0])
        return false;
    }
  // Reached only when every entry passed, so the two static assertions at the end hold.
  return true;
}

}  // namespace

// Constant-initialised at compile time. The scanner can read this index without any call at run
// time, whereas the tables' link fields have to wait for `pkeywd_init`.
constexpr keywd_lead_index<PKEYWD_ROWS - 2> pkeywd_lead = build_lead_index<PKEYWD_ROWS - 2>(pkeywd_table);
// Function rows only. Secondary tables T1..T14 and the emitted words get no lead index; the
// emitted words only get a character set further down.
constexpr keywd_lead_index<SKEYWD_FUNCTION_ROWS> skeywd_lead = build_lead_index<SKEYWD_FUNCTION_ROWS>(skeywd_functions);
namespace {

// Gives the full length of each row's name, blanks included, indexed by the row's position in its
// table. This differs from the lead index's `text`, which drops blanks. N covers the terminating
// row too, so the loop reads exactly the table's rows and never goes past the terminator.
template <int N, typename Row>
constexpr keywd_name_lengths<N> count_name_lengths(const Row* table) {
  // Every `of[i]` starts at zero from the struct's default initializer.
  keywd_name_lengths<N> lengths;
  // Runs over rows 0..N-1, the last of them being the code-0 terminator.
  for (int i = 0; i < N; ++i) {
    // Character count of this row's name.
    int n = 0;
    // The null test is what gives the terminating row, whose name is null, a length of 0. An empty
    // name also counts 0.
    for (const char* c = table[i].name; c != nullptr && *c; ++c) ++n;
    // Lengths are stored as `uint8_t`, so a longer name would be truncated. This throw makes the
    // constant initialisation fail instead.
    if (n > UINT8_MAX) throw "a keyword's name is too long for its length";
    // One byte per row, at the same index as the row in its table.
    lengths.of[i] = static_cast<uint8_t>(n);
  }
  // Returned by value into the constexpr definitions below.
  return lengths;
}

}  // namespace

// For example `of[0]` is 6 for "PAUSE " (the trailing blank counts), `of[1]` is 7 for "PRINT #",
// the two unnamed rows get 0, and so does the terminator at `of[PKEYWD_ROWS]`.
constexpr keywd_name_lengths<PKEYWD_ROWS + 1> pkeywd_name_lengths = count_name_lengths<PKEYWD_ROWS + 1>(pkeywd_table);
// For example `of[0]` is 2 for "PI", `of[1]` is 3 for "POS", and `of[SKEYWD_FUNCTION_ROWS]` is 0
// for the terminator.
constexpr keywd_name_lengths<SKEYWD_FUNCTION_ROWS + 1> skeywd_function_name_lengths =
    count_name_lengths<SKEYWD_FUNCTION_ROWS + 1>(skeywd_functions);

namespace {

// Collects the characters a word of one secondary table can begin with, after skipping leading
// blanks. For example T1's " GOSUB ", " GOTO " and " CALL " give {C, G}, and T8's " DES", " LINK "
// and "THREAD IS " give {D, L, T}. A caller can use `has` to rule out a whole table from the next
// character of the input.
constexpr keywd_char_set table_leads(const skeywd_row* table) {
  // Starts empty, with `any` false.
  keywd_char_set leads;
  // Stops at the code-0 terminator, so a null name is never read.
  for (int i = 0; table[i].code != 0; ++i) {
    // Leading blanks are skipped, because in the listed form these words begin with a blank that
    // the input need not contain at the same place.
    const char* c = table[i].name;
    while (*c == ' ') ++c;
    // A name that is empty or made only of blanks can match before any character, so it opens the
    // whole set; from then on `has` returns true for every character. This is the case for the
    // emitted table, which has rows with an empty name.
    if (*c == '\0')
      leads.any = true;
    else
      leads.add(static_cast<unsigned char>(*c));
  }
  // Returned as a compile-time value for the array below.
  return leads;
}

}  // namespace

// The initialiser order must match `skeywd_table_id`, because callers index this array by that id.
// It goes from the function table at `SK_FUNCTIONS` to the emitted words at `SK_EMITTED`. The
// `SK_EMITTED` set has `any` set.
constexpr keywd_char_set skeywd_table_leads[SKEYWD_TABLES] = {
    table_leads(skeywd_functions), table_leads(skeywd_t1),  table_leads(skeywd_t2),  table_leads(skeywd_t3),
    table_leads(skeywd_t4),        table_leads(skeywd_t5),  table_leads(skeywd_t6),  table_leads(skeywd_t7),
    table_leads(skeywd_t8),        table_leads(skeywd_t9),  table_leads(skeywd_t10), table_leads(skeywd_t11),
    table_leads(skeywd_t12),       table_leads(skeywd_t13), table_leads(skeywd_t14), table_leads(skeywd_emitted),
};

namespace {

// Linear search for the first statement row with exactly this code, stopping at the terminator. It
// is used only in the constant initialisation below, where the throw on a missing code stops the
// build.
constexpr const pkeywd_row* row_with_code(const pkeywd_row* table, uint32_t code) {
  // Rows are compared in table order, so if two rows shared a code the earlier one would be
  // returned.
  for (int i = 0; table[i].code != 0; ++i)
    if (table[i].code == code) return &table[i];
  // Reached only when the code is absent. In constant evaluation this makes the initialiser
  // invalid, so the build fails rather than leaving a null pointer.
  throw "no statement row has this code";
}

}  // namespace

// Resolved at compile time to the address of the row inside `pkeywd_table`. The lookup functions
// can therefore end every statement list with it without searching or hashing.
constexpr const pkeywd_row* pkeywd_implied_let = row_with_code(pkeywd_table, CW_IMPLIED_LET);

// Every listed name starts with the character it is listed under, which is
// not a blank.
static_assert(leads_sound(pkeywd_lead, pkeywd_table));
// The same check for the function table: every function name starts with a non-blank character
// equal to the lead it is listed under.
static_assert(leads_sound(skeywd_lead, skeywd_functions));
