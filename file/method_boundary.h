// The one boundary of each method of IBinaryFile: no exception leaves it,
// and no stale error object outlives a failure that published none.
#pragma once

#include "failure_reporting.h"
#include "interface_boundary.h"

// The boundary of each method of IBinaryFile. A failure that publishes no
// error object of its own clears the thread's: a caller that asks for the
// error object after it (the object vouches for it through
// ISupportErrorInfo, and late binding copies it into the exception record)
// must not be shown one left behind by an earlier call or by another
// component.
template <class Body>
HRESULT FileMethodBoundary(Body&& body) noexcept
{
    const HRESULT result = brindlemoss::InterfaceBoundary(static_cast<Body&&>(body));
    if (FAILED(result) && !IsFileSystemFailure(result)) ClearErrorObject();
    return result;
}
