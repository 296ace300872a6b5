// Program entry; the process lifecycle lives in app/entry.
int main() { return 0; }
