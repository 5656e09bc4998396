#pragma once

#include "ServerAttempt.h"
#include "ServerLink.h"

#include <memory>

class QSqlQuery;

// The pupil's side: hands finished tests to the server, over a link of the
// pupils' login that it keeps open between submits. Use it on one thread
// (a worker's, so that the window keeps painting while it waits).
class PupilSubmit {
public:
    explicit PupilSubmit(ServerLink::Settings settings = {});
    ~PupilSubmit();

    // Submits one attempt and gives the server's grades in `reply`. A lost
    // connection is opened again once and the attempt sent again: the server
    // stores an attempt id once, so that is safe.
    ServerError submit(const ServerAttempt::Attempt &attempt, ServerAttempt::Reply &reply);

    ServerLink &link() { return m_link; }

private:
    // `connected`: the link was open, so the failure came after it.
    ServerError submitOnce(const ServerAttempt::Attempt &attempt, ServerAttempt::Reply &reply, bool &connected);

    ServerLink m_link;
    std::unique_ptr<QSqlQuery> m_query; // prepared once per connection
};
