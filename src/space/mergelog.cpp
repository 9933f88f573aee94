#include "space/mergelog.h"

MergeLog& MergeLog::standard()
{
    // Never destroyed, so merges may still report while the process shuts down.
    static MergeLog* instance = new MergeLog();
    return *instance;
}
