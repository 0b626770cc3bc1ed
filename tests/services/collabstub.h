/*
 * Each accepted socket collects bytes until the headers and the Content-Length body are in. Read
 * then parses the body with pugixml, records the request, and answers with Intercept's reply when
 * it gives one, otherwise with Answer's. Answer dispatches on the local name of the first element
 * in Body, and keeps all its state in Users and Projects. Each project's change log, with a cursor
 * per user, decides what Subtitles.Changes returns. Every answer closes its connection, so each
 * call uses a connection of its own.
 */
#pragma once
// A small collaboration service on 127.0.0.1 for tests and by-hand checks: a QTcpServer that speaks
// just enough HTTP/1.1 and answers the twelve SOAP operations from memory, in the multi-reference
// style (values given by "href" to "multiRef" elements). Each request body is recorded; a test can
// replace any answer (a fault, bad XML, silence) through Intercept.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <optional>

#include <pugixml.hpp>

#include <cstring>

// A full HTTP answer; Body is sent as given.
struct TStubReply
{
    // A 200 whose body holds a SOAP fault is sent as 500 (see Read).
    int Status = 200;
    QByteArray Body;
    // The socket is left open with nothing written.
    bool Silent = false;            // read the request and never answer
};

class TCollabStub : public QObject
{
public:
    // A stored subtitle row. Project holds the row's "id" element, which the service treats as the
    // project id.
    struct TRow
    {
        // The order of these fields matters: ReadRows fills them by aggregate initialisation as
        // Line, Initial, Final, UserId, Text, Translation, UserName, Project.
        int Line = 0, Initial = 0, Final = 0, UserId = 0;
        QString Text, Translation, UserName;
        int Project = 0;
    };
    // Fields are filled in declaration order by Projects.Add.
    struct TProjectRec
    {
        int Id = 0, Owner = 0;
        QString Name, Comment;
        // Keyed by line, so writing a line replaces its earlier row.
        QMap<int, TRow> Rows;
        // Change log: (sequence, line, user id); a user's cursor says what it has seen.
        QList<std::tuple<int, int, int>> Log;
        // User id → number of log entries already reported to that user.
        QHash<int, int> Cursor;
    };
    // Kept so that tests can inspect the body and the SOAPAction and Content-Type headers.
    struct TRequest
    {
        QString Operation;
        QByteArray Body;
        QByteArray SoapAction;
        QByteArray ContentType;
    };

    // Port 0 lets the system pick a free port. Listening() reports whether it worked.
    explicit TCollabStub(quint16 port = 0)
    {
        FServer.listen(QHostAddress::LocalHost, port);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection; each socket is deleted later once it disconnects.
            while (QTcpSocket* socket = FServer.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool Listening() const { return FServer.isListening(); }
    // Uses the port actually bound, which matters when port 0 was asked for.
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1/knservice").arg(FServer.serverPort()); }
    static QString NameSpace() { return QStringLiteral("urn:cuewright-test"); }

    // nick -> key; a user id is the position in this list.
    QList<std::pair<QString, QString>> Users;
    QMap<int, TProjectRec> Projects;
    QList<TRequest> Requests;
    // A replacement for the answer to an operation; nothing lets the service answer.
    std::function<std::optional<TStubReply>(const QString& operation, const QByteArray& body)> Intercept;

    // Returns the new user's index, which is its user id.
    int AddUser(const QString& nick, const QString& key)
    {
        Users.append({nick, key});
        return static_cast<int>(Users.size()) - 1;
    }
    // In arrival order, including requests that were intercepted or left unanswered.
    QStringList Operations() const
    {
        QStringList ops;
        for (const TRequest& r : Requests)
            ops << r.Operation;
        return ops;
    }

    // The text is escaped. Read turns the 200 status into 500 for any body with a fault.
    static QByteArray Fault(const QString& text)
    {
        return Envelope(QStringLiteral("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>%1</faultstring>"
                                       "</SOAP-ENV:Fault>")
                            .arg(text.toHtmlEscaped()));
    }

private:
    // Declares ns1 as NameSpace(), so answer elements carry the namespace the client was
    // configured with.
    static QByteArray Envelope(const QString& body)
    {
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SOAP-ENV:Envelope "
                               "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                               "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:ns1=\"") +
                NameSpace() + QStringLiteral("\"><SOAP-ENV:Body>") + body + QStringLiteral("</SOAP-ENV:Body></SOAP-ENV:Envelope>"))
            .toUtf8();
    }

    // Strips any prefix up to the last colon, e.g. "SOAP-ENV:Body" → "Body"; a name without a
    // colon is returned whole.
    static const char* Local(const char* name)
    {
        const char* colon = std::strrchr(name, ':');
        return colon ? colon + 1 : name;
    }
    // Returns the first element child whose local name matches, whatever its prefix, or a null
    // node, for which Text gives "" and Int gives 0.
    static pugi::xml_node Child(const pugi::xml_node& n, const char* local)
    {
        for (pugi::xml_node c : n.children())
            if (c.type() == pugi::node_element && std::strcmp(Local(c.name()), local) == 0)
                return c;
        return {};
    }
    static QString Text(const pugi::xml_node& n, const char* local) { return QString::fromUtf8(Child(n, local).child_value()); }
    static int Int(const pugi::xml_node& n, const char* local) { return Text(n, local).toInt(); }

    // Both nick and pass must match; -1 when none does, which Users.Connect passes on as its
    // answer.
    int UserId(const pugi::xml_node& user) const
    {
        const QString nick = Text(user, "nick"), pass = Text(user, "pass");
        for (int i = 0; i < Users.size(); ++i)
            if (Users[i].first == nick && Users[i].second == pass)
                return i;
        return -1;
    }

    // One row per element child. UserName stays empty for the caller to fill, and the item's "id"
    // becomes Project.
    QList<TRow> ReadRows(const pugi::xml_node& array) const
    {
        QList<TRow> rows;
        for (pugi::xml_node item : array.children()) {
            if (item.type() != pugi::node_element)
                continue;
            rows.append({Int(item, "line"), Int(item, "initial"), Int(item, "final"), Int(item, "userid"), Text(item, "text"),
                         Text(item, "translation"), QString(), Int(item, "id")});
        }
        return rows;
    }

    // multiRef answers: the return names an array whose items name their records.
    static QByteArray SubtitlesAnswer(const QString& op, int projectId, const QList<TRow>& rows)
    {
        // `refs` holds the hrefs and `records` the multiRef elements; index i links them, as "#r0"
        // → id "r0".
        QString refs, records;
        for (int i = 0; i < rows.size(); ++i) {
            const TRow& r = rows[i];
            refs += QStringLiteral("<item href=\"#r%1\"/>").arg(i);
            // The id element carries the project id, not a row number; the strings are escaped.
            records += QStringLiteral("<multiRef id=\"r%1\" xsi:type=\"ns1:TSubtitle\"><id xsi:type=\"xsd:int\">%2</id>"
                                      "<userid xsi:type=\"xsd:int\">%3</userid><username xsi:type=\"xsd:string\">%4</username>"
                                      "<line xsi:type=\"xsd:int\">%5</line><initial xsi:type=\"xsd:int\">%6</initial>"
                                      "<final xsi:type=\"xsd:int\">%7</final><text xsi:type=\"xsd:string\">%8</text>"
                                      "<translation xsi:type=\"xsd:string\">%9</translation></multiRef>")
                           .arg(i)
                           .arg(projectId)
                           .arg(r.UserId)
                           .arg(r.UserName.toHtmlEscaped())
                           .arg(r.Line)
                           .arg(r.Initial)
                           .arg(r.Final)
                           .arg(r.Text.toHtmlEscaped(), r.Translation.toHtmlEscaped());
        }
        // The arrayType count is rows.size(), e.g. two rows give TSubtitle[2] with items #r0 and
        // #r1.
        return Envelope(QStringLiteral("<ns1:%1Response><return href=\"#a\"/></ns1:%1Response>"
                                       "<multiRef id=\"a\" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns1:TSubtitle[%2]\">%3</multiRef>%4")
                            .arg(op)
                            .arg(rows.size())
                            .arg(refs, records));
    }
    static QByteArray IntAnswer(const QString& op, int value)
    {
        return Envelope(QStringLiteral("<ns1:%1Response><return xsi:type=\"xsd:int\">%2</return></ns1:%1Response>").arg(op).arg(value));
    }

    // Unknown operations get a fault naming them.
    QByteArray Answer(const QString& op, const pugi::xml_node& call)
    {
        const pugi::xml_node user = Child(call, "user");
        if (op == QLatin1String("Users.Connect"))
            return IntAnswer(op, UserId(user));
        // These succeed with 0 and change no state.
        if (op == QLatin1String("Users.Disconnect") || op == QLatin1String("Projects.Delete") || op == QLatin1String("Subtitles.Delete"))
            return IntAnswer(op, 0);
        if (op == QLatin1String("Projects.Total")) {
            QString refs, records;
            int i = 0;
            // QMap iterates by ascending id; `i` numbers the references from 0 in that order.
            for (const TProjectRec& p : Projects) {
                refs += QStringLiteral("<item href=\"#p%1\"/>").arg(i);
                records += QStringLiteral("<multiRef id=\"p%1\" xsi:type=\"ns1:TProject\"><id xsi:type=\"xsd:int\">%2</id>"
                                          "<user xsi:type=\"xsd:int\">%3</user><username>%4</username><subtitle>%5</subtitle>"
                                          "<date>2026-12-12</date><comment>%6</comment><lastupdate>2026-12-12</lastupdate></multiRef>")
                               .arg(i++)
                               .arg(p.Id)
                               .arg(p.Owner)
                               .arg(Users.value(p.Owner).first.toHtmlEscaped(), p.Name.toHtmlEscaped(), p.Comment.toHtmlEscaped());
            }
            return Envelope(QStringLiteral("<ns1:Projects.TotalResponse><return href=\"#a\"/></ns1:Projects.TotalResponse>"
                                           "<multiRef id=\"a\" xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"ns1:TProject[%1]\">%2</multiRef>%3")
                                .arg(Projects.size())
                                .arg(refs, records));
        }
        if (op == QLatin1String("Projects.Add")) {
            const int owner = UserId(user);
            if (owner < 0)
                return IntAnswer(op, -1);
            // Ids rise from 1: the largest key plus one.
            const int id = Projects.isEmpty() ? 1 : Projects.lastKey() + 1;
            Projects[id] = TProjectRec{id, owner, Text(call, "projectname"), Text(call, "comment"), {}, {}, {}};
            return IntAnswer(op, id);
        }
        if (op == QLatin1String("Projects.LastUpdate"))
            return Envelope(QStringLiteral("<ns1:%1Response><return xsi:type=\"xsd:date\">2026-12-12</return></ns1:%1Response>").arg(op));
        if (op == QLatin1String("Users.Message"))
            return Envelope(QStringLiteral("<ns1:%1Response><return xsi:type=\"SOAP-ENC:Array\" "
                                           "SOAP-ENC:arrayType=\"ns1:TMessage[1]\"><item><user>a</user><msg>hi</msg><date>d</date>"
                                           "<tag>3</tag></item></return></ns1:%1Response>")
                                .arg(op));
        // operator[] creates an empty record for an unknown id; setting Id makes the answer carry
        // it. The cursor moves to the end of the log, so a later Changes reports only edits made
        // after this call.
        if (op == QLatin1String("Subtitles.Total")) {
            const int uid = UserId(user);
            TProjectRec& p = Projects[Int(call, "projectid")];
            p.Id = Int(call, "projectid");
            p.Cursor[uid] = static_cast<int>(p.Log.size());
            return SubtitlesAnswer(op, p.Id, p.Rows.values());
        }
        // Add and Update store rows the same way. The user comes from the call's login, not from
        // the row's userid. Rows whose id names no project are skipped and not counted.
        if (op == QLatin1String("Subtitles.Add") || op == QLatin1String("Subtitles.Update")) {
            const int uid = UserId(user);
            const QList<TRow> rows = ReadRows(Child(call, "subtitles"));
            int stored = 0;
            for (TRow row : rows) {
                // The project is named by each row's id.
                if (!Projects.contains(row.Project))
                    continue;
                TProjectRec* p = &Projects[row.Project];
                row.UserId = uid;
                row.UserName = Users.value(uid).first;
                p->Rows[row.Line] = row;
                // Sequences run 1, 2, 3… as the log grows.
                p->Log.append({static_cast<int>(p->Log.size()) + 1, row.Line, uid});
                if (op == QLatin1String("Subtitles.Add"))
                    p->Cursor[uid] = static_cast<int>(p->Log.size());
                ++stored;
            }
            // Counts only the stored rows, e.g. 3 for the fixture's document.
            return IntAnswer(op, stored);
        }
        // A user with no cursor is treated as having seen the whole log, so the first call returns
        // nothing. Lines logged after the cursor by other users are collected once each, in order
        // of first change, and the current row for each line is sent. E.g. log (1,2,alice),
        // (2,2,alice), (3,1,bob) with bob's cursor at 0 → lines [2].
        if (op == QLatin1String("Subtitles.Changes")) {
            const int uid = UserId(user);
            TProjectRec& p = Projects[Int(call, "projectid")];
            const int seen = p.Cursor.value(uid, static_cast<int>(p.Log.size()));
            QList<int> lines;
            for (const auto& [seq, line, by] : p.Log)
                if (seq > seen && by != uid && !lines.contains(line))
                    lines.append(line);
            // Moving the cursor to the end means each change is reported to a user only once.
            p.Cursor[uid] = static_cast<int>(p.Log.size());
            QList<TRow> rows;
            for (int line : lines)
                rows.append(p.Rows.value(line));
            return SubtitlesAnswer(op, p.Id, rows);
        }
        return Fault(QStringLiteral("Unknown operation ") + op);
    }

    // Bytes collect per socket until the headers and the whole body have arrived; it returns early
    // and waits for more reads until then.
    void Read(QTcpSocket* socket)
    {
        QByteArray& buffer = FBuffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        qsizetype length = 0;
        QByteArray action, contentType;
        for (const QByteArray& line : lines) {
            // Header names are matched in lower case. The offsets 15, 11 and 13 are the lengths of
            // the names including the colon, and the values of the last two keep their case.
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-length:"))
                length = lower.mid(15).trimmed().toLongLong();
            else if (lower.startsWith("soapaction:"))
                action = line.trimmed().mid(11).trimmed();
            else if (lower.startsWith("content-type:"))
                contentType = line.trimmed().mid(13).trimmed();
        }
        // Waits for the whole body, e.g. headerEnd 100 and length 50 need 154 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray body = buffer.mid(headerEnd + 4, length);
        // The buffer is dropped once the body is taken; the connection closes after one answer.
        FBuffers.remove(socket);

        pugi::xml_document doc;
        // The parse result is ignored: a body that is not XML leaves `call` null, its name empty,
        // and Answer faults on the unknown operation.
        doc.load_buffer(body.constData(), static_cast<size_t>(body.size()));
        pugi::xml_node call;
        // The call is the first element inside Body.
        for (pugi::xml_node c : Child(doc.first_child(), "Body").children())
            if (c.type() == pugi::node_element) {
                call = c;
                break;
            }
        const QString op = QString::fromUtf8(Local(call.name()));
        // Recorded before Intercept runs, so intercepted and silent requests count too.
        Requests.append({op, body, action, contentType});

        TStubReply reply;
        std::optional<TStubReply> replaced = Intercept ? Intercept(op, body) : std::nullopt;
        if (replaced)
            reply = *replaced;
        else
            reply.Body = Answer(op, call);
        if (reply.Silent)
            return;
        if (reply.Status == 200 && reply.Body.contains("<SOAP-ENV:Fault>"))
            reply.Status = 500;
        // Connection: close plus disconnectFromHost ends each exchange; the reason phrase is
        // fixed.
        socket->write("HTTP/1.1 " + QByteArray::number(reply.Status) + " X\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" + reply.Body);
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    // Partial requests per socket, until each is complete.
    QHash<QTcpSocket*, QByteArray> FBuffers;
};
