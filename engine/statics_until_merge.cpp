/*
 * The log is built on the first call and never deleted.
 */
#include "engine/error_log.h"

CErrorLog& g_ErrorLog() {
    static CErrorLog* log = new CErrorLog("errorlog.txt");
    return *log;
}
