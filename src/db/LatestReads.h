#pragma once

class Connection;

// While it lives, reads on a cluster node first wait until the node has applied every commit the
// cluster made before them, so that a check sees another workstation's change of a moment ago.
// On a single server it does nothing.
class LatestReads {
public:
    explicit LatestReads(Connection& connection);
    ~LatestReads();
    LatestReads(const LatestReads&) = delete;
    LatestReads& operator=(const LatestReads&) = delete;

private:
    Connection& m_connection;
    bool m_set = false;
};
