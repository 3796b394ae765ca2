/*
 * cancel() emits cancelled() only on the first call; repeats do nothing.
 */
#include "update/Cancellation.h"

void Cancellation::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}
