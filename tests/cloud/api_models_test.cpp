// The API models and the answer envelope: what each JSON shape reads as (by the dump, written by
// hand), the dump and JSON texts themselves, and texts that survive GBK, JSON and back.

#include "cloud/api_models.h"
#include "cloud/json_field.h"
#include "cloud/parse_result.h"
#include "cloud/restful_result.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using namespace ondrava;

// Reads `body` into `envelope` and returns the envelope's dump.
template <typename Envelope>
std::string Read(const std::string& body, Envelope envelope = Envelope()) {
    // A wrong verdict is recorded but does not end the read: the dump still goes back, so the
    // caller's comparison shows what the envelope held. The envelope is taken by value, so a row
    // can start from one that is already filled.
    EXPECT_EQ(fromJsonString(envelope, body), JsonBodyRead::kRead) << body;
    return envelope.toString();
}

// What reading `body` into a fresh envelope comes to.
template <typename Envelope>
JsonBodyRead Judge(const std::string& body) {
    Envelope envelope;
    return fromJsonString(envelope, body);
}

// `result` brings its own line ends: a scalar comes with one ("true\n"), which leaves an empty
// line before Extras, a login with two, a list with none.
std::string Dump(const std::string& code, const std::string& type, const std::string& result,
                 const std::string& message = "", const std::string& extras = "", const std::string& time = "") {
    return "class RESTfulResult {\n  Code: " + code + "\n  Type: " + type + "\n  Message: " + message +
           "\n  Result: " + result + "\n  Extras: " + extras + "\n  Time: " + time + "\n}\n";
}

// Only the account is set, which is enough to tell a result that was kept from one that was
// replaced.
LoginResult LoggedIn(const std::string& account) {
    LoginResult envelope;
    envelope.result.userAccount = account;
    return envelope;
}

const std::string kEmptyItem =
    "class UserDataOut {\n  id: 0\n  typeId: 0\n  projectId: 0\n  projectName: \n  name: \n  length: 0\n"
    "  description: \n  data: \n  updateTime: \n}\n";

// Ends with two newlines, the login's own last line end and one that the envelope adds; Dump puts
// a third before Extras.
std::string Login(const std::string& account, int type) {
    return "class LoginOutput {\n  AccessToken: \n  RefreshToken: \n  UserAccount: " + account +
           "\n  UserId: 0\n  ParentId: 0\n  LoginDay: \n  AccountType: " + std::to_string(type) + "\n}\n\n";
}

// Comparing whole dumps catches a member that is written by mistake as well as one that is missed.
// Rows without a code or type show the defaults, 0 and error.
TEST(ApiModels, EnvelopeShapesReadAsTheirDumpsSay) {
    const struct {
        const char* name;
        // The envelope type differs from row to row; a function hides it behind one signature.
        std::function<std::string()> read;
        std::string dump;
    } rows[] = {
        {"a whole boolean envelope",
         [] { return Read<BoolResult>(R"({"code":200,"type":"success","message":"","result":true})"); },
         Dump("200", "success", "true\n")},
        {"type in capitals is an error",
         [] { return Read<BoolResult>(R"({"code":200,"type":"SUCCESS","result":true})"); },
         Dump("200", "error", "true\n")},
        {"warning", [] { return Read<BoolResult>(R"({"type":"warning"})"); }, Dump("0", "warning", "false\n")},
        {"no result keeps the default",
         [] { return Read<IdResult>(R"({"code":200,"type":"success"})"); }, Dump("200", "success", "0\n")},
        {"a null boolean result is false",
         [] {
             // Starts as true, so the dump's false can come only from the null; a fresh envelope
             // would hold false anyway. The next row shows the contrast: null leaves a model
             // result as it was.
             BoolResult envelope;
             envelope.result = true;
             return Read<BoolResult>(R"({"result":null})", envelope);
         },
         Dump("0", "error", "false\n")},
        {"a null model result is unchanged",
         [] { return Read<LoginResult>(R"({"result":null})", LoggedIn("kept")); },
         Dump("0", "error", Login("kept", 0))},
        {"accountType 3 reads 0",
         [] { return Read<LoginResult>(R"({"result":{"userAccount":"u","accountType":3}})"); },
         Dump("0", "error", Login("u", 0))},
        {"accountType 8 reads 8",
         [] { return Read<LoginResult>(R"({"result":{"userAccount":"u","accountType":8}})"); },
         Dump("0", "error", Login("u", 8))},
        {"a new login replaces the old one whole",
         [] { return Read<LoginResult>(R"({"result":{"accountType":2}})", LoggedIn("old")); },
         Dump("0", "error", Login("", 2))},
        {"extras without time",
         [] { return Read<ProjectsResult>(R"({"code":200,"extras":"e","result":[{"id":4,"projectName":"p"}]})"); },
         Dump("200", "error", "{\nclass UserDataPorject {\n  id: 4\n  projectName: p\n}\n}", "", "e")},
        {"data types",
         [] { return Read<DataTypesResult>(R"({"result":[{"typeId":2,"dataType":"road","dataSuffix":".rod"}]})"); },
         Dump("0", "error", "{\nclass UserDataType {\n  typeId: 2\n  dataType: road\n  dataSuffix: .rod\n}\n}")},
        // Integers take only JSON integers that fit them.
        {"the largest 64-bit id", [] { return Read<IdResult>(R"({"result":9223372036854775807})"); },
         Dump("0", "error", "9223372036854775807\n")},
        {"a negative id", [] { return Read<IdResult>(R"({"result":-5})"); }, Dump("0", "error", "-5\n")},
        {"texts of the envelope",
         [] { return Read<TextResult>(R"({"code":401,"type":"error","message":"m","result":"r","extras":"x","time":"t"})"); },
         Dump("401", "error", "r\n", "m", "x", "t")},
        // Servers write null for what they leave out.
        {"null members are absent ones",
         [] {
             // Null is tried on two levels: five members of the envelope and the name inside an
             // item. The id 1 beside the null name is still read.
             return Read<UserDatasResult>(
                 R"({"code":null,"type":null,"message":null,"extras":null,"time":null,"result":[{"id":1,"name":null}]})");
         },
         Dump("0", "error",
              "{\nclass UserDataOut {\n  id: 1\n  typeId: 0\n  projectId: 0\n  projectName: \n  name: \n  length: 0\n"
              "  description: \n  data: \n  updateTime: \n}\n}")},
        {"members it does not know are passed over",
         [] { return Read<BoolResult>(R"({"code":200,"succeeded":"yes","result":true,"errors":[1,{}]})"); },
         Dump("200", "error", "true\n")},
    };
    for (const auto& row : rows) EXPECT_EQ(row.read(), row.dump) << row.name;
}

// Each body is well-formed JSON with an object as its root, so the verdict rests on the kind or
// range of one value. The limits are exact: 2147483648 is one more than a signed 32-bit integer
// holds, 9223372036854775808 one more than the largest id read above. One bad element spoils its
// whole list, and null is refused there although a null member counts as absent.
TEST(ApiModels, MembersOfAnotherKindMakeTheShapeWrong) {
    const struct {
        const char* name;
        std::function<JsonBodyRead()> judge;
    } rows[] = {
        {"a code in words", [] { return Judge<BoolResult>(R"({"code":"two hundred","result":true})"); }},
        {"a code beyond 32 bits", [] { return Judge<BoolResult>(R"({"code":2147483648})"); }},
        {"a code with a fraction", [] { return Judge<BoolResult>(R"({"code":200.5})"); }},
        {"a message as a list", [] { return Judge<BoolResult>(R"({"code":200,"message":[1,2]})"); }},
        {"a type as a number", [] { return Judge<BoolResult>(R"({"code":200,"type":0})"); }},
        {"extras as an object", [] { return Judge<BoolResult>(R"({"code":200,"extras":{}})"); }},
        {"time as a number", [] { return Judge<BoolResult>(R"({"code":200,"time":20261213})"); }},
        {"a number for a boolean", [] { return Judge<BoolResult>(R"({"code":200,"result":1})"); }},
        {"a text for a boolean", [] { return Judge<BoolResult>(R"({"code":200,"result":"true"})"); }},
        {"a new id with a fraction", [] { return Judge<IdResult>(R"({"code":200,"result":57.5})"); }},
        {"a new id of 1e30", [] { return Judge<IdResult>(R"({"code":200,"result":1e30})"); }},
        {"a new id beyond 64 bits", [] { return Judge<IdResult>(R"({"code":200,"result":9223372036854775808})"); }},
        {"a list for a text", [] { return Judge<TextResult>(R"({"code":200,"result":[1]})"); }},
        {"a text for a list", [] { return Judge<UserDatasResult>(R"({"code":200,"result":"many"})"); }},
        {"a text for a login", [] { return Judge<LoginResult>(R"({"code":200,"result":"u"})"); }},
        {"a number in a list of items", [] { return Judge<UserDatasResult>(R"({"code":200,"result":[7,{"name":"a"}]})"); }},
        {"null in a list of projects", [] { return Judge<ProjectsResult>(R"({"code":200,"result":[{"id":1},null]})"); }},
        {"a list in a list of types", [] { return Judge<DataTypesResult>(R"({"code":200,"result":[[]]})"); }},
        {"an item's id as a text", [] { return Judge<UserDatasResult>(R"({"code":200,"result":[{"id":"12"}]})"); }},
        {"an item's length of 1.5", [] { return Judge<UserDatasResult>(R"({"code":200,"result":[{"length":1.5}]})"); }},
        {"an account type as a text", [] { return Judge<LoginResult>(R"({"code":200,"result":{"accountType":"8"}})"); }},
        {"a token as a number", [] { return Judge<LoginResult>(R"({"code":200,"result":{"accessToken":7}})"); }},
    };
    for (const auto& row : rows) EXPECT_EQ(row.judge(), JsonBodyRead::kWrongShape) << row.name;
}

TEST(ApiModels, NestingBeyondSixtyFourLevelsIsRefusedAtOnce) {
    // The envelope is the first level; an unknown member holds the rest.
    auto nested = [](std::size_t levels) {
        // The object is one level, so levels - 1 lists go inside: nested(3) gives
        // {"code":200,"x":[[]]}. `levels` must be at least 1, since the subtraction is unsigned
        // and 0 would wrap to a huge count.
        return "{\"code\":200,\"x\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    // Both sides of the limit. The member x is unknown and passed over, yet its levels count
    // towards the depth.
    EXPECT_EQ(Judge<BoolResult>(nested(kMaxJsonDepth)), JsonBodyRead::kRead);
    EXPECT_EQ(Judge<BoolResult>(nested(kMaxJsonDepth + 1)), JsonBodyRead::kWrongShape);
    // Refused without a look at the rest: two million levels, and nothing after them.
    const std::string deep = "{\"x\":" + std::string(2'000'000, '[');
    // The clock starts after the long text is built, so the half second covers the judging only.
    const auto start = std::chrono::steady_clock::now();
    // The brackets are never closed, yet the verdict is not kNoObject, which a lone "{" gets: the
    // depth limit has to stop the reader before it finds that the text is cut off.
    EXPECT_EQ(Judge<BoolResult>(deep), JsonBodyRead::kWrongShape);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // A list that is the root counts its levels too.
    EXPECT_EQ(Judge<BoolResult>(std::string(kMaxJsonDepth + 1, '[')), JsonBodyRead::kWrongShape);
}

// Matching is exact and case counts: "Success" and the empty text fall back to error, so an
// unrecognised type does not pass for a success. The way back does the same for a value without a
// name, here 7.
TEST(ApiModels, ResultTypeTexts) {
    EXPECT_EQ(resultTypeFromText("success"), ResultType::success);
    EXPECT_EQ(resultTypeFromText("warning"), ResultType::warning);
    EXPECT_EQ(resultTypeFromText("Success"), ResultType::error);
    EXPECT_EQ(resultTypeFromText(""), ResultType::error);
    EXPECT_EQ(resultTypeToText(ResultType::success), "success");
    EXPECT_EQ(resultTypeToText(ResultType::warning), "warning");
    EXPECT_EQ(resultTypeToText(ResultType::error), "error");
    EXPECT_EQ(resultTypeToText(static_cast<ResultType>(7)), "error");
}

// ---- The texts, written by hand ----------------------------------------------------------------

TEST(ApiModels, GoldenTexts) {
    // Models hold their text in GBK and toJson() writes UTF-8. The members come out in a fixed
    // order, not in the order they are set here: data goes before updateTime.
    UserDataOut item;
    item.id = 5;
    item.typeId = 2;
    item.projectId = -1;
    item.projectName = "\xB5\xC0\xC2\xB7"; // 道路 in GBK
    item.name = "a.rod";
    item.length = 1200;
    item.description = "d";
    item.updateTime = "2026-12-13";
    item.data = "QUJD";
    EXPECT_EQ(item.toJson(), "{\n"
                             "    \"id\": 5,\n"
                             "    \"typeId\": 2,\n"
                             "    \"projectId\": -1,\n"
                             "    \"projectName\": \"道路\",\n"
                             "    \"name\": \"a.rod\",\n"
                             "    \"length\": 1200,\n"
                             "    \"description\": \"d\",\n"
                             "    \"data\": \"QUJD\",\n"
                             "    \"updateTime\": \"2026-12-13\"\n"
                             "}");

    // The account leaves in two encodings: toString() keeps the GBK bytes D5 C5, toJson() turns
    // them into UTF-8. The dump ends with a newline and the JSON does not.
    LoginOutput login;
    login.userId = 12;
    login.parentId = 3;
    login.accessToken = "T";
    login.refreshToken = "R";
    login.userAccount = "\xD5\xC5"; // 张
    login.accountType = 4;
    login.loginDay = "2026-12-13";
    EXPECT_EQ(login.toString(), "class LoginOutput {\n"
                                "  AccessToken: T\n"
                                "  RefreshToken: R\n"
                                "  UserAccount: \xD5\xC5\n"
                                "  UserId: 12\n"
                                "  ParentId: 3\n"
                                "  LoginDay: 2026-12-13\n"
                                "  AccountType: 4\n"
                                "}\n");
    EXPECT_EQ(login.toJson(), "{\n    \"accessToken\": \"T\",\n    \"refreshToken\": \"R\",\n"
                              "    \"userAccount\": \"张\",\n    \"userId\": 12,\n    \"parentId\": 3,\n"
                              "    \"loginDay\": \"2026-12-13\",\n    \"accountType\": 4\n}");

    // A list dumps as braces around its elements' own dumps, with no separator between them. The
    // closing brace is followed directly by the newline before Extras, which is why the list rows
    // above give Dump a text without a line end.
    ProjectsResult projects;
    projects.code = 200;
    projects.type = ResultType::success;
    projects.result.resize(2);
    projects.result[0].id = 1;
    projects.result[0].projectName = "p";
    projects.result[1].id = 2;
    EXPECT_EQ(projects.toString(), "class RESTfulResult {\n"
                                   "  Code: 200\n"
                                   "  Type: success\n"
                                   "  Message: \n"
                                   "  Result: {\n"
                                   "class UserDataPorject {\n  id: 1\n  projectName: p\n}\n"
                                   "class UserDataPorject {\n  id: 2\n  projectName: \n}\n"
                                   "}\n"
                                   "  Extras: \n"
                                   "  Time: \n"
                                   "}\n");

    PcLoginData confirm;
    confirm.account = "a";
    confirm.loginSign = "s";
    EXPECT_EQ(confirm.toString(), "class LoginInput {\n  account: a\n  loginSign: s\n  loginTime: \n}\n");

    // The envelope's own JSON: a scalar result as its dump text, a model as its own JSON.
    BoolResult done;
    done.code = 200;
    done.result = true;
    // The type was not set, so it is still error beside a code of 200: neither follows from the
    // other. The result is the text true and a newline, which would not read back as a BoolResult,
    // since a text for a boolean is a wrong shape.
    EXPECT_EQ(done.toJson(), "{\n    \"code\": 200,\n    \"type\": \"error\",\n    \"message\": \"\",\n"
                             "    \"result\": \"true\\n\",\n    \"extras\": \"\",\n    \"time\": \"\"\n}");
}

// ---- Texts through GBK, JSON and back ----------------------------------------------------------

TEST(ApiModels, NamesWithBackslashTrailBytesSurviveTheRoundTrip) {
    // The second byte of 淺, 5C, is also the ASCII backslash. Escaping the GBK bytes one by one
    // would split the character, so the conversion to UTF-8 has to come before the escaping.
    UserDataOut item;
    item.name = "\x9C\x5C\"\\.rod";          // 淺"\.rod: 淺 is 9C 5C in GBK
    // Here the trail byte is the last of the text, right before the closing quote in the JSON,
    // where a stray backslash would escape that quote.
    item.description = "C:\\users\\\x9C\x5C"; // C:\users\淺
    item.projectName = "\xD6\xD0\xCE\xC4";    // 中文
    // The length is given because a plain literal would end at the zero byte, which has to survive
    // as well.
    item.data = std::string("a\0b", 3);
    const std::string json = item.toJson();
    // UTF-8 on the wire: 淺 is E6 B7 BA, and the only backslashes are the escapes'.
    EXPECT_NE(json.find("\"name\": \"\xE6\xB7\xBA\\\"\\\\.rod\""), std::string::npos) << json;

    UserDataOut back;
    // A value that reading must replace: the item's length is 0, so the check below fails if the 9
    // is left.
    back.length = 9;
    ASSERT_EQ(fromJsonString(back, json), JsonBodyRead::kRead);
    EXPECT_EQ(back.name, item.name);
    EXPECT_EQ(back.description, item.description);
    EXPECT_EQ(back.projectName, item.projectName);
    EXPECT_EQ(back.data, item.data);
    EXPECT_EQ(back.length, 0);
    // Writing the copy again covers the members that are not compared one by one, such as the ids
    // and updateTime.
    EXPECT_EQ(back.toJson(), json);
}

TEST(ApiModels, BodiesThatAreNoObjectLeaveTheModelAlone) {
    for (const char* body : {"", "abc", "[{}]", "{", "{\"a\":1} {", "{\"result\":\"\\u4E\"}", "{\"result\":\"\\uZZZZ\"}",
                             "{\"result\":\"\\uD83D\"}", "{\"code\":1e400}"}) {
        TextResult envelope;
        // 17 is neither the default nor a code in one of the bodies, so finding it afterwards
        // shows that nothing was written or reset.
        envelope.code = 17;
        EXPECT_EQ(fromJsonString(envelope, body), JsonBodyRead::kNoObject) << body;
        EXPECT_EQ(envelope.code, 17) << body;
    }
}

} // namespace
