// The test server itself, as the endpoint and dialog tests rely on it: the login handshake, tokens
// that open the data endpoints, the item store, and nothing beyond the ten endpoints.

#include "cloud/cloud_client.h"
#include "cloud/parse_result.h"
#include "tests/cloud/fake_cloud_server.h"

#include <gtest/gtest.h>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The login session is set process-wide and outlives the test, so an empty one is put back at
// scope end, also when a failed ASSERT returns early.
struct SessionGuard {
    ~SessionGuard() { setLoginSession(LoginOutput()); }
};

// One server carries all the steps, and each builds on the one before: the ticket opens the login,
// the login's token opens the data endpoints, and the stored item feeds the queries and deletes.
TEST(FakeCloudServer, HandshakeTokensAndItems) {
    SessionGuard guard;
    FakeCloudServer server;
    CloudClient client(server.ClientConfig());
    UserDataType type;
    type.typeId = 2;
    type.dataType = "road";
    server.AddDataType(type);

    // Data endpoints refuse a request without a valid token.
    DataTypesResult types;
    parseResult(types, client.Get("/api/userData/dataTypes"));
    EXPECT_EQ(types.code, 401);

    TextResult ticket;
    parseResult(ticket, client.Post("/api/pcLogin/pcLoginData/client-1", ""));
    ASSERT_EQ(ticket.code, 200);
    ASSERT_FALSE(ticket.result.empty());
    LoginResult user;
    // A ticket not yet confirmed is no error: the query answers 200 with an empty token, which a
    // waiting client takes as "ask again".
    parseResult(user, client.Get("/api/pcLogin/pcLoginUser/" + ticket.result));
    EXPECT_EQ(user.code, 200);
    EXPECT_EQ(user.result.accessToken, "");
    BoolResult confirmed;
    parseResult(confirmed, client.Put("/api/pcLogin/pcLoginData/" + ticket.result + "/surveyor", ""));
    EXPECT_EQ(confirmed.code, 200);
    EXPECT_TRUE(confirmed.result);
    parseResult(user, client.Get("/api/pcLogin/pcLoginUser/" + ticket.result));
    ASSERT_EQ(user.code, 200);
    EXPECT_EQ(user.result.userAccount, "surveyor");
    ASSERT_TRUE(server.IsTokenValid(user.result.accessToken));
    // From here on the client has a token to send; the same query refused with 401 above now
    // answers 200.
    setLoginSession(user.result);

    parseResult(types, client.Get("/api/userData/dataTypes"));
    EXPECT_EQ(types.code, 200);
    ASSERT_EQ(types.result.size(), 1u);
    EXPECT_EQ(types.result[0].dataType, "road");

    // No project was added to the server, so the one listed further down comes from this item
    // alone.
    UserDataOut item;
    item.projectId = 4;
    item.projectName = "\xB5\xC0\xC2\xB7";
    // GBK bytes whose second one is 0x5C, the ASCII backslash. Escaping the text for JSON byte by
    // byte, before its conversion to UTF-8, would spoil the name.
    item.name = "\x9C\x5C.rod";
    item.length = 3;
    item.data = "QUJD";
    IdResult id;
    parseResult(id, client.Post("/api/userData/userData", item.toJson()));
    ASSERT_EQ(id.code, 200);
    ASSERT_GT(id.result, 0);
    UserDatasResult items;
    parseResult(items, client.Get("/api/userData/userDatas/4"));
    ASSERT_EQ(items.result.size(), 1u);
    EXPECT_EQ(items.result[0].name, item.name);
    EXPECT_EQ(items.result[0].id, id.result);
    ProjectsResult projects;
    parseResult(projects, client.Get("/api/userData/dataProjects"));
    ASSERT_EQ(projects.result.size(), 1u);
    EXPECT_EQ(projects.result[0].projectName, item.projectName);
    TextResult data;
    parseResult(data, client.Get("/api/userData/userData/" + std::to_string(id.result)));
    EXPECT_EQ(data.result, "QUJD");
    BoolResult deleted;
    parseResult(deleted, client.Delete("/api/userData/userData/" + std::to_string(id.result), ""));
    EXPECT_TRUE(deleted.result);
    // Deleting an item that is gone still answers 200; just the false result tells it from the
    // first delete.
    parseResult(deleted, client.Delete("/api/userData/userData/" + std::to_string(id.result), ""));
    EXPECT_EQ(deleted.code, 200);
    EXPECT_FALSE(deleted.result);

    // Only the ten endpoints exist.
    parseResult(deleted, client.Get("/api/sysAuth/logout"));
    // The path exists, but for POST only.
    EXPECT_EQ(deleted.code, 404);
    parseResult(data, client.Get("/api/userData/userData/x"));
    // An id that is not a number matches no route, so this is the 404 of an unknown path.
    EXPECT_EQ(data.code, 404);

    // Logout ends the token.
    BoolResult logout;
    parseResult(logout, client.Post("/api/sysAuth/logout", ""));
    EXPECT_TRUE(logout.result);
    EXPECT_FALSE(server.IsTokenValid(user.result.accessToken));
    parseResult(types, client.Get("/api/userData/dataTypes"));
    EXPECT_EQ(types.code, 401);
    // Every call above counts, the refused and the unmatched ones too; a request added to this
    // test changes the number.
    EXPECT_EQ(server.Requests().size(), 16u);
}

} // namespace
