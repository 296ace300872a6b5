// Upload of a night's result folder to a loopback FTP server: many small files
// over one connection, and one large file.
#include <benchmark/benchmark.h>

#include "../tests/delivery/ftp_test_server.h"
#include "delivery/ftp_upload.h"

namespace {

using lgx::test::FtpServer;
using lgx::test::ScratchDir;
using lgx::test::WriteBytes;

// Writes the given number of equal files into a scratch directory, starts a local FTP server and
// times only CopyDirToFtp, since both are set up before the loop. Each iteration uploads the same
// names to the same server again.
void UploadFolder(benchmark::State& state, int files, size_t bytesPerFile) {
    FtpServer server;
    ScratchDir tmp;
    for (int i = 0; i < files; ++i)
        WriteBytes(tmp / ("dep" + std::to_string(1000 + i) + ".txt"), std::string(bytesPerFile, 'x'));
    lgx::TParamsFTP params;
    params.FtpHost = "127.0.0.1";
    params.FtpPort = static_cast<int32_t>(server.port());
    params.FtpUser = FtpServer::kUser;
    params.FtpPassword = FtpServer::kPass;
    params.FtpDir = "/";
    const lgx::TUpdateLogEvent quiet = [](const std::string&) {};
    for (auto _ : state) lgx::CopyDirToFtp(tmp.path().string(), params, quiet, {1, 0});
    // One iteration counts 100 * 20,480 = 2,048,000 bytes for the small files and 67,108,864 for
    // the large one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files * static_cast<int64_t>(bytesPerFile));
}

void BM_UploadHundredSmallFiles(benchmark::State& state) { UploadFolder(state, 100, 20 * 1024); }
void BM_UploadOneLargeFile(benchmark::State& state) { UploadFolder(state, 1, 64 * 1024 * 1024); }

BENCHMARK(BM_UploadHundredSmallFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadOneLargeFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
