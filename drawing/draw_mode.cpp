#include "drawing/draw_mode.h"

namespace ondrava {

int DrawModeForDataKind(int dataKind) {
    switch (dataKind) {
    case -102:
    case -103:
    case -104:
        return 0;
    case -101:
        return 1;
    case -105:
        return 2;
    case -133:
        return 3;
    case -131:
        return 5;
    case -115:
        return 6;
    case -116:
    case -117:
        return 7;
    case -118:
        return 8;
    case -111:
        return 9;
    case -112:
        return 10;
    case -113:
        return 11;
    case -132:
        return 12;
    case -5002:
        return 16;
    case -5003:
        return 17;
    case -5001:
        return 18;
    case -106:
        return 19;
    case -120:
        return 20;
    case -122:
        return 21;
    case -201:
    case -108:
        return 22;
    case -109:
        return 23;
    case -1030:
    case -1031:
        return 24;
    case -1032:
        return 25;
    case -5041:
        return 26;
    case -5042:
        return 27;
    case -5043:
        return 28;
    case -5044:
        return 29;
    case -1054:
        return 33;
    case -1055:
        return 34;
    case -203:
        return 35;
    default:
        return dataKind;
    }
}

int DrawListSetForMode(int mode, int current) {
    switch (mode) {
    case kDrawClearPlan:
    case kDrawClearDetail:
        return current;
    case 1:
    case 3:
    case 5:
    case 13:
    case 14:
    case 15:
        return 3;
    case 2:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 33:
    case 34:
    case 35:
        return 2;
    default: // 0 and every mode without a drawing
        return 1;
    }
}

} // namespace ondrava
