#pragma once

#include <QString>

class Connection;

// Claims this workstation's number for this program in the table stanice, which every node of a
// cluster sees, so that a second program started with the same number can tell. The row names
// the program (Connection::identity()), the server session that renewed it last and when. It is
// taken over when it was not renewed for staleSeconds, or at once when its session is known to
// be gone (the same node and database user can see that).
class WorkstationLock {
public:
    enum class Result {
        Held, // this program holds the number
        HeldElsewhere, // another program holds it
        Unknown, // the server could not tell
    };

    static constexpr int kStaleSeconds = 90;

    WorkstationLock(Connection& connection, const QString& workstation, int staleSeconds = kStaleSeconds);

    // Takes the number, renews it, or takes over a stale claim.
    Result take();
    // Before a scratch table of the number is touched: throws, naming the number and the file that
    // sets it, while another program holds it. A server that cannot tell does not stop the work.
    void require();
    // Gives the number up when this program holds it.
    void release();

private:
    Result takeOnce();
    bool sessionGone(qint64 session);
    void createTable();

    Connection& m_connection;
    QString m_workstation;
    int m_staleSeconds;
};
