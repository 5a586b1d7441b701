// The test cloud server as a program, for trying the cloud dialogs by hand: it serves on a loopback
// port with a few data types, projects and items, prints how to point the program at it, and runs
// until its input ends (Ctrl+D) or it is stopped. Given a number, it holds one more item of that
// many bytes, "大文件.bin" in the first project, byte i being (i * 31 + 7) mod 256: a test of
// downloads runs it as a server of its own.
//
//   ondrava_fake_cloud_server [bytes]
//   ONDRAVA_CLOUD_SERVER=localhost:<port> SSL_CERT_FILE=<authority> ./OndravaPc
//
// A login ticket is confirmed as the phone would, with the PUT the printed curl line sends.

#include "cloud/api_models.h"
#include "cloud/cloud_data_files.h"
#include "platform/text_codec.h"
#include "tests/cloud/fake_cloud_server.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace ondrava;
    test::FakeCloudServer server;

    const struct {
        std::int64_t id;
        const char* name;
        const char* suffix;
    } types[] = {{1, "设计文件", ".rod"}, {2, "文本数据", ".txt"}, {3, "其他文件", ".*"}};
    for (const auto& each : types) {
        UserDataType type;
        type.typeId = each.id;
        type.dataType = Utf8ToGbk(each.name);
        type.dataSuffix = each.suffix;
        server.AddDataType(type);
    }
    const char* projects[] = {"一号公路", "环城路"};
    for (int i = 0; i < 2; ++i) {
        UserDataPorject project;
        project.id = i + 1;
        project.projectName = Utf8ToGbk(projects[i]);
        server.AddProject(project);
    }
    const struct {
        std::int64_t type, project;
        const char* name;
        const char* data; // base64
    } items[] = {
        {2, 1, "中桩坐标.txt", "SzArMDAwLjAwMCwzMDAwMDAuMDAwLDUwMDAwMC4wMDAK"},
        {2, 1, "边桩.txt", "SzArMDIwLjAwMCwtNS4wMDAK"},
        {3, 1, "说明.md", "IyDor7TmmI4K"},
        {2, 2, "水准.txt", "Qk0xLDEwMC4wMDAK"},
    };
    for (const auto& each : items) {
        UserDataOut item;
        item.typeId = each.type;
        item.projectId = each.project;
        item.projectName = Utf8ToGbk(projects[each.project - 1]);
        item.name = Utf8ToGbk(each.name);
        item.data = each.data;
        item.length = static_cast<std::int32_t>(DecodeBase64Strict(each.data)->size());
        item.updateTime = "2026-12-13 08:00:00";
        server.AddItem(item);
    }
    if (argc > 1) {
        std::vector<unsigned char> bytes(std::strtoul(argv[1], nullptr, 10));
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 31 + 7);
        UserDataOut item;
        item.typeId = 3;
        item.projectId = 1;
        item.projectName = Utf8ToGbk(projects[0]);
        item.name = Utf8ToGbk("大文件.bin");
        item.length = static_cast<std::int32_t>(bytes.size());
        item.data = EncodeBase64(bytes);
        item.updateTime = "2026-12-13 08:00:00";
        server.AddItem(item);
    }

    std::cout << "ONDRAVA_CLOUD_SERVER=localhost:" << server.Port() << " SSL_CERT_FILE=" << server.AuthorityFile()
              << " ./OndravaPc\n"
              << "confirm a ticket: curl --cacert " << server.AuthorityFile() << " -X PUT -H 'Content-Type: application/json'"
              << " -d '{}' https://localhost:" << server.Port() << "/api/pcLogin/pcLoginData/<ticket>/<account>\n"
              << "Ctrl+D stops the server." << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
