// The program of a library's link check: it uses nothing itself; the check links the whole
// library with only the libraries it declares.
int main() { return 0; }
